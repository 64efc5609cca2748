#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/MediaTime.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::av {

// Frame rates a format supports: any rate from min to max; the durations are their inverses
// (maxFrameDuration belongs to minFrameRate).
struct FrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    MediaTime minFrameDuration;
    MediaTime maxFrameDuration;
    bool operator==(const FrameRateRange&) const = default;
};

// One format a device can capture in: its pixel format code and dimensions (landscape, as the
// sensor reads), the frame rates it allows and, for a video format, the depth formats that can go
// with it.
struct OVRIX_API CaptureDeviceFormat {
    std::uint32_t mediaSubType = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<FrameRateRange> videoSupportedFrameRateRanges;
    std::vector<CaptureDeviceFormat> supportedDepthDataFormats;
    bool operator==(const CaptureDeviceFormat&) const = default;
};

}  // namespace platform::av
