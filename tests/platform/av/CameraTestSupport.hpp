/*
 * Supplies a fake camera for tests: it answers each frame request with a tiny white picture and,
 * where the request names a depth format, a small depth map. Requests are recorded under a mutex,
 * so a test can read them while frames are being made on another thread.
 */
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/av/CaptureDevice.hpp"
#include "platform/av/CaptureFrameSource.hpp"
#include "platform/av/IntrinsicMatrix.hpp"

namespace camera_test {

// Makes small frames and reports the chosen ones as dropped.
class FakeFrameSource : public platform::av::CaptureFrameSource {
public:
    // Holds frame numbers, as does the set below. Both are read without the mutex, so fill them
    // before frames are requested.
    std::set<std::int64_t> dropVideoAt;
    std::set<std::int64_t> dropDepthAt;

    platform::av::CapturedFrame captureFrame(const platform::av::FrameRequest& request) override {
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        using namespace platform::av;
        std::map<std::string, SampleBufferAttachment, std::less<>> attachments;
        if (request.deliversIntrinsicMatrix) {
            attachments.emplace(sampleBufferAttachmentKeyCameraIntrinsicMatrix,
                                IntrinsicMatrix::pinhole(1000, 1002, 360, 640).attachmentBytes());
        }
        CapturedFrame frame;
        frame.video = std::make_shared<SampleBuffer>(
            request.presentationTimeStamp, PixelBuffer(platform::Bitmap::filled(4, 4, platform::Color::white())),
            std::move(attachments));
        // Only the flag changes; the buffer made above stays in the frame.
        frame.videoDropped = dropVideoAt.count(request.frameNumber) > 0;
        if (request.depthFormat) {
            auto depth = std::make_shared<DepthData>();
            depth->depthDataMap = {2, 2, {1, 1, 1, 1}};
            depth->cameraCalibrationData = std::make_shared<CameraCalibrationData>();
            frame.depth = depth;
        }
        frame.depthDropped = dropDepthAt.count(request.frameNumber) > 0;
        return frame;
    }

    // Returns a copy made under the lock, so later requests do not alter it.
    std::vector<platform::av::FrameRequest> takenRequests() {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    std::mutex mutex;
    std::vector<platform::av::FrameRequest> requests;
};

}  // namespace camera_test
