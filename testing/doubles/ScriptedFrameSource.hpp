#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/av/CaptureFrameSource.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Color.hpp"

namespace platform::av {

// A camera for tests: plain frames of one colour, or of a picture (with the 48-byte intrinsic matrix when the
// connection asks for it, an EXIF dictionary and a depth frame with calibration), and, for chosen
// frame numbers, the faults a real camera can show. Records every request.
class ScriptedFrameSource : public CaptureFrameSource {
public:
    struct Faults {
        bool videoDropped = false;
        bool depthDropped = false;
        bool noVideo = false;
        bool noDepth = false;
        bool noPixelBuffer = false;
        bool unconvertiblePixels = false;  // image conversion fails
        bool noCalibration = false;
        bool noIntrinsicMatrix = false;
        bool shortIntrinsicMatrix = false;  // 40 bytes instead of 48
        bool noExif = false;
    };

    explicit ScriptedFrameSource(IntrinsicMatrix intrinsics = IntrinsicMatrix::pinhole(1000, 1002, 360, 640),
                                 platform::Color color = platform::Color::gray(0.5));
    // Frames showing `picture` as the sensor sees it: stretched to the size asked for and, when the
    // connection mirrors, left for right, as a front camera's frames are.
    ScriptedFrameSource(IntrinsicMatrix intrinsics, platform::Bitmap picture);

    // Faults for one frame number (counted from 0 at each start of the session).
    void setFaults(std::int64_t frameNumber, Faults faults);

    CapturedFrame captureFrame(const FrameRequest& request) override;
    std::vector<FrameRequest> requests() const;

private:
    const IntrinsicMatrix intrinsics_;
    const platform::Color color_;
    const std::optional<platform::Bitmap> picture_;
    mutable std::mutex mutex_;
    std::map<std::int64_t, Faults> faults_;
    std::vector<FrameRequest> requests_;
};

}  // namespace platform::av
