/*
 * Runs requests in order against an image and a detector that are both fixed at construction, so a
 * later install does not affect an existing handler. The first failure ends the run: if the second
 * of three requests fails, the first keeps its new results and the third is not tried.
 */
#include "platform/vision/ImageRequestHandler.hpp"

#include <exception>
#include <utility>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/vision/VisionError.hpp"

namespace platform::vision {

ImageRequestHandler::ImageRequestHandler(platform::Bitmap image)
    : ImageRequestHandler(std::move(image), BodyPoseDetector::installed()) {}

ImageRequestHandler::ImageRequestHandler(platform::Bitmap image, std::shared_ptr<BodyPoseDetector> detector)
    : image_(std::move(image)), detector_(std::move(detector)) {}

void ImageRequestHandler::perform(std::initializer_list<DetectHumanBodyPoseRequest*> requests) {
    // Checked before the loop, so even an empty list raises without a detector.
    if (!detector_) raise(VisionError::detectorUnavailable);
    for (DetectHumanBodyPoseRequest* request : requests) {
        if (request == nullptr) continue;
        std::optional<std::vector<HumanBodyPoseObservation>> results;
        try {
            // Kept in a local until the detector returns, so a throw cannot disturb the request's
            // earlier results.
            results = detector_->detectHumanBodyPoses(image_);
        } catch (const platform::Error&) {
            throw;
        } catch (const std::exception& error) {
            // Exhaustion passes through unchanged instead of being wrapped as requestFailed.
            if (isExhaustion(error)) throw;
            raise(VisionError::requestFailed, error.what());
        }
        request->results_ = std::move(results);
    }
}

}  // namespace platform::vision
