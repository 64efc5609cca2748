/*
 * Makes a video data output set to one pixel format, after looking that format up in the list the
 * new output itself offers. A refused request prints the list and gives null, so the caller has to
 * test the result.
 */
#include "core/CameraKit/Camera/Extensions/CaptureVideoDataOutputPixelFormat.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace ovrix {

std::shared_ptr<platform::av::CaptureVideoDataOutput> withPixelFormatType(std::uint32_t pixelFormatType) {
    auto output = std::make_shared<platform::av::CaptureVideoDataOutput>();
    const auto& available = output->availableVideoPixelFormatTypes();
    if (std::find(available.begin(), available.end(), pixelFormatType) != available.end()) {
        output->setVideoSettings(platform::av::VideoSettings{.pixelFormatType = pixelFormatType});
        return output;
    }
    std::string message = "`AVCaptureVideoDataOutput` doesn't support ";
    message += "pixel format type: " + std::to_string(pixelFormatType) + "\n";
    message += "Please use one of these instead:\n";
    for (std::size_t index = 0; index < available.size(); ++index) {
        // The fixed text and eight hex digits take 14 characters and a terminator, so 32 bytes
        // hold the line.
        char code[32];
        std::snprintf(code, sizeof code, " (0x%08x)\n", static_cast<unsigned>(available[index]));
        message += " availableVideoPixelFormatTypes[" + std::to_string(index) + "]" + code;
    }
    std::cout << message << std::flush;
    return nullptr;
}

}  // namespace ovrix
