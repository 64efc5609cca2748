#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/av/CaptureDeviceFormat.hpp"
#include "platform/av/DepthData.hpp"
#include "platform/av/SampleBuffer.hpp"
#include "platform/av/VideoOrientation.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::av {

// What the session asks of a device for one frame.
struct FrameRequest {
    std::int64_t frameNumber = 0;       // from 0 at each start of the session
    platform::TimePoint time;           // when the frame falls due, on the current clock
    MediaTime presentationTimeStamp;
    int width = 720;                    // of the delivered picture, after orientation
    int height = 1280;
    VideoOrientation orientation = VideoOrientation::portrait;
    bool mirrored = false;
    bool deliversIntrinsicMatrix = false;
    std::optional<CaptureDeviceFormat> depthFormat;  // no depth frame when absent
};

// One frame: the video sample and the depth frame taken with it, each of which can be reported as
// dropped or be missing.
struct OVRIX_API CapturedFrame {
    std::shared_ptr<const SampleBuffer> video;
    bool videoDropped = false;
    std::shared_ptr<const DepthData> depth;
    bool depthDropped = false;
};

// The hardware behind a capture device: the simulated depth camera, or a test's own source. Called
// on the session's frame thread, one frame at a time.
class OVRIX_API CaptureFrameSource {
public:
    virtual ~CaptureFrameSource() = default;
    virtual CapturedFrame captureFrame(const FrameRequest& request) = 0;
};

}  // namespace platform::av
