#pragma once

#include <initializer_list>
#include <memory>

#include "platform/graphics/Bitmap.hpp"
#include "platform/vision/BodyPoseDetector.hpp"
#include "platform/vision/DetectHumanBodyPoseRequest.hpp"

namespace platform::vision {

// Runs requests on one image, upright in its own orientation.
class ImageRequestHandler {
public:
    // Uses the detector installed at the time of construction.
    explicit ImageRequestHandler(platform::Bitmap image);
    ImageRequestHandler(platform::Bitmap image, std::shared_ptr<BodyPoseDetector> detector);

    // Synchronous. On success every request holds its results. On failure throws platform::Error (the
    // detector's own, detectorUnavailable, or requestFailed carrying another exception's message) and
    // leaves the request that failed as it was.
    void perform(std::initializer_list<DetectHumanBodyPoseRequest*> requests);

private:
    platform::Bitmap image_;
    std::shared_ptr<BodyPoseDetector> detector_;
};

}  // namespace platform::vision
