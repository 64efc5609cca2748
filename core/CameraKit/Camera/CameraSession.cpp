#include "core/CameraKit/Camera/CameraSession.hpp"

#include <exception>
#include <iostream>
#include <mutex>
#include <utility>

#include "core/CameraKit/Posing/Approval/DetectionFeedbackGenerator.hpp"
#include "core/CameraKit/Posing/Detection/PoseOverlay.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/vision/ImageRequestHandler.hpp"

namespace ovrix {

using platform::Bitmap;
using platform::vision::DetectHumanBodyPoseRequest;

// Shared between the session and the request work items on the vision queue, so that a work item
// never needs the session itself. At most one request runs and one frame waits; a newer frame
// replaces the waiting one, so a slow detector cannot pile up frames.
struct CameraSession::VisionRequests {
    mutable std::mutex slotMutex;  // held only while a reference is copied in or out
    std::shared_ptr<const DetectHumanBodyPoseRequest> latest;

    std::mutex scheduleMutex;
    bool running = false;
    std::optional<Bitmap> waiting;

    std::shared_ptr<const DetectHumanBodyPoseRequest> load() const {
        std::lock_guard lock(slotMutex);
        return latest;
    }
    void store(std::shared_ptr<const DetectHumanBodyPoseRequest> request) {
        std::lock_guard lock(slotMutex);
        latest = std::move(request);
    }

    static void submit(const std::shared_ptr<VisionRequests>& self, const platform::DispatchQueue& queue, Bitmap image) {
        {
            std::lock_guard lock(self->scheduleMutex);
            if (self->running) {
                self->waiting = std::move(image);
                return;
            }
            self->running = true;
        }
        queue.async([self, queue, image = std::move(image)] { run(self, queue, image); });
    }

    static void run(const std::shared_ptr<VisionRequests>& self, const platform::DispatchQueue& queue, const Bitmap& image) {
        auto request = std::make_shared<DetectHumanBodyPoseRequest>();
        try {
            platform::vision::ImageRequestHandler(image).perform({request.get()});
            self->store(std::move(request));
        } catch (const std::exception& error) {
            std::cerr << "Human Pose Request failed: " << error.what() << '\n';
        }
        std::optional<Bitmap> next;
        {
            std::lock_guard lock(self->scheduleMutex);
            next.swap(self->waiting);
            if (!next) self->running = false;
        }
        // Queued behind whatever else waits on the queue (camera deliveries), not run in a loop here.
        if (next) queue.async([self, queue, image = std::move(*next)] { run(self, queue, image); });
    }
};

CameraSession::CameraSession(PoseTheme poseTheme)
    : poseTheme_(std::make_shared<const PoseTheme>(std::move(poseTheme))),
      videoCaptureQueue_("Video Capture Queue"),
      visionQueue_("Vision Queue", platform::QualityOfService::userInitiated),
      visionRequests_(std::make_shared<VisionRequests>()) {}

CameraSession::~CameraSession() = default;

std::shared_ptr<const DetectHumanBodyPoseRequest> CameraSession::humanBodyPoseRequest() const {
    return visionRequests_->load();
}

void CameraSession::setHumanBodyPoseRequest(std::shared_ptr<const DetectHumanBodyPoseRequest> request) {
    visionRequests_->store(std::move(request));
}

std::optional<Bitmap> CameraSession::detectPoses(const Bitmap& image) {
    poses = findPosesInFrame(image);
    if (auto overlay = drawPose(image)) return overlay;
    return drawEmptyFrame(image);
}

std::optional<std::vector<Pose>> CameraSession::findPosesInFrame(const Bitmap& image) {
    VisionRequests::submit(visionRequests_, visionQueue_, image);
    // The request just queued has not run yet: the poses come from an earlier frame.
    const auto request = visionRequests_->load();
    if (!request) return std::nullopt;
    const platform::Size size{static_cast<double>(image.pixelWidth()), static_cast<double>(image.pixelHeight())};
    return Pose::from(request->results(), size, *poseTheme_);
}

std::optional<Bitmap> CameraSession::drawPose(const Bitmap& image) {
    switch (visionDetection) {
        case VisionDetectionState::idle:
            positionFeedback = std::nullopt;
            poseFeedback = std::nullopt;
            return std::nullopt;
        case VisionDetectionState::position: {
            const auto current = poses.get();
            if (!current) return std::nullopt;
            const auto feedback = DetectionFeedbackGenerator::generateFeedback(current, true, false);
            if (positionFeedback.get() != feedback) positionFeedback = feedback;
            return std::nullopt;
        }
        case VisionDetectionState::pose: {
            const auto current = poses.get();
            const auto feedback = DetectionFeedbackGenerator::generateFeedback(current, true, true);
            const auto acceptability = mapPoseResultToAcceptability(feedback);
            if (poseFeedback.get() != feedback) poseFeedback = feedback;
            return drawPoses(current, image, acceptability);
        }
    }
    return std::nullopt;
}

std::optional<Bitmap> CameraSession::drawPoses(const std::optional<std::vector<Pose>>& poses, const Bitmap& image,
                                               const AcceptabilityMap& acceptability) {
    const double width = image.pixelWidth();
    const double height = image.pixelHeight();
    try {
        platform::Canvas canvas(image.pixelWidth(), image.pixelHeight(), 1.0);
        // Undo the canvas's own transform: bottom-left origin, y up, one unit per pixel, as the
        // normalized coordinates of the vision service.
        const auto inverse = canvas.currentTransform().inverted();
        if (!inverse) return std::nullopt;
        canvas.concatenate(*inverse);
        const auto toPixels = platform::AffineTransform::scale(width, height);
        if (poses) {
            for (const auto& pose : *poses) pose.drawWireframeToContext(canvas, toPixels, acceptability);
        }
        return canvas.makeBitmap();
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::optional<Bitmap> CameraSession::drawPoses(const std::optional<std::vector<Pose>>& poses, const Bitmap& image,
                                               bool acceptable) {
    return drawPoses(poses, image, uniformAcceptability(acceptable));
}

std::optional<Bitmap> CameraSession::drawEmptyFrame(const Bitmap& image) {
    return drawPoses(std::vector<Pose>{}, image, false);
}

}  // namespace ovrix
