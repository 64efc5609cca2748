/*
 * Finds the built-in depth camera at a position, tunes it for a frame rate and wraps it in a
 * device input. createCameraInput takes the configuration lock once, runs the three configure
 * functions under it, and goes on to make the input even when the lock was refused. Both rate
 * functions turn the rate into a duration through frameDuration and leave that duration alone when
 * the rate gives none.
 */
#include "core/CameraKit/Camera/Extensions/CaptureDeviceConfiguration.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

#include "platform/av/MediaType.hpp"
#include "platform/foundation/Error.hpp"

namespace ovrix {
namespace {

using platform::av::CaptureDevice;
using platform::av::MediaTime;

constexpr std::int32_t widestDepthFormat = 320;

// One frame at `frameRate` as 1 over the rate's whole part; none where that is no valid duration.
std::optional<MediaTime> frameDuration(double frameRate) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound is 2^31, so the cast below cannot overflow. A rate of 29.97 passes and gives
    // 1/29.
    if (!(frameRate >= 1 && frameRate < static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1)) {
        return std::nullopt;
    }
    return MediaTime{1, static_cast<std::int32_t>(frameRate)};
}

}  // namespace

std::shared_ptr<platform::av::CaptureDeviceInput> createCameraInput(CaptureDevice::Position position,
                                                                    double frameRate) {
    auto device = CaptureDevice::defaultDevice(CaptureDevice::DeviceType::builtInDepthCamera,
                                               platform::av::MediaType::video, position);
    if (!device) return nullptr;

    bool locked = false;
    try {
        device->lockForConfiguration();
        locked = true;
    } catch (const platform::Error& error) {
        std::cout << "`AVCaptureDevice` wasn't unable to lock: " << error.what() << std::endl;
    }
    // Unlocks on every way out, including the early return below; the input is therefore made
    // while the lock is still held.
    struct Unlock {
        CaptureDevice& device;
        bool locked;
        ~Unlock() {
            if (locked) device.unlockForConfiguration();
        }
    } unlock{*device, locked};

    // Settings may only change under the lock; without it the device keeps its own.
    if (locked) {
        configureDevice(*device);
        configureFrameRate(*device, frameRate);
        configureDepthFrameRate(*device, frameRate);
    }
    try {
        return platform::av::CaptureDeviceInput::make(device);
    } catch (const platform::Error& error) {
        std::cout << "Unable to create an input from the camera: " << error.what() << std::endl;
        return nullptr;
    }
}

void configureDevice(CaptureDevice& device) {
    device.setActiveColorSpace(platform::av::ColorSpace::sRGB);
    if (device.isGeometricDistortionCorrectionSupported()) device.setGeometricDistortionCorrectionEnabled(true);
}

void configureFrameRate(CaptureDevice& device, double frameRate) {
    auto ranges = device.activeFormat().videoSupportedFrameRateRanges;
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.maxFrameRate > b.maxFrameRate; });
    if (ranges.empty()) return;
    const auto& range = ranges.front();
    if (range.minFrameRate > frameRate) return;
    const auto duration = frameDuration(frameRate);
    if (!duration) return;
    // A rate above the range falls back to the range's shortest duration: 60 asked of a range
    // ending at 30 gives 1/30. The longest duration stays the range's own, so frames may still
    // come slower than asked.
    device.setActiveVideoMinFrameDuration(frameRate <= range.maxFrameRate ? *duration : range.minFrameDuration);
    device.setActiveVideoMaxFrameDuration(range.maxFrameDuration);
}

void configureDepthFrameRate(CaptureDevice& device, double frameRate) {
    std::optional<platform::av::CaptureDeviceFormat> chosen;
    for (const auto& format : device.activeFormat().supportedDepthDataFormats) {
        if (format.mediaSubType != platform::av::pixelFormatTypeDepthFloat32) continue;
        if (format.width > widestDepthFormat) continue;
        // Strictly wider, so the first of equally wide formats is kept. Of widths 160, 320 and
        // 640, the 320 one is chosen.
        if (!chosen || format.width > chosen->width) chosen = format;
    }
    device.setActiveDepthDataFormat(chosen);
    if (const auto duration = frameDuration(frameRate)) device.setActiveDepthDataMinFrameDuration(*duration);
    device.setActiveMaxExposureDuration(MediaTime{1, 60});
    device.setSubjectAreaChangeMonitoringEnabled(false);
}

}  // namespace ovrix
