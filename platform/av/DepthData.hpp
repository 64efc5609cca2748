#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/av/CameraCalibrationData.hpp"
#include "platform/av/MediaType.hpp"

namespace platform::av {

// A depth map: 32-bit float distances in metres, row by row; 0 where nothing was measured.
struct DepthDataMap {
    int width = 0;
    int height = 0;
    std::vector<float> depths;

    // Converted one by one, as a host's -Wsign-conversion wants; the index is the same.
    float at(int x, int y) const {
        return depths[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// One depth frame and the calibration of the camera that took it (which can be missing).
struct DepthData {
    std::uint32_t depthDataType = pixelFormatTypeDepthFloat32;
    DepthDataMap depthDataMap;
    std::shared_ptr<const CameraCalibrationData> cameraCalibrationData;
};

}  // namespace platform::av
