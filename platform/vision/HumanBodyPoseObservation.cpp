/*
 * Stores the listed joint names apart from the recognized points, so a name can be listed and
 * still have no point; look-ups go by the points alone.
 */
#include "platform/vision/HumanBodyPoseObservation.hpp"

#include <utility>

#include "platform/vision/VisionError.hpp"

namespace platform::vision {

HumanBodyPoseObservation::HumanBodyPoseObservation(std::vector<RecognizedPoint> points,
                                                   std::shared_ptr<const KeypointsMultiArray> keypoints)
    : points_(std::move(points)), keypoints_(std::move(keypoints)) {
    names_.reserve(points_.size());
    // Reads the member, because the parameter has already been moved from.
    for (const auto& point : points_) names_.emplace_back(point.identifier);
}

HumanBodyPoseObservation::HumanBodyPoseObservation(std::vector<JointName> availableJointNames,
                                                   std::vector<RecognizedPoint> points,
                                                   std::shared_ptr<const KeypointsMultiArray> keypoints)
    : names_(std::move(availableJointNames)), points_(std::move(points)), keypoints_(std::move(keypoints)) {}

const RecognizedPoint& HumanBodyPoseObservation::recognizedPoint(const JointName& name) const {
    // The first match wins: of two points identified as "neck", the earlier is returned. The
    // reference points into this observation and must not outlive it.
    for (const auto& point : points_) {
        if (point.identifier == name.rawValue()) return point;
    }
    raise(VisionError::jointNotRecognized, name.rawValue());
}

std::shared_ptr<const KeypointsMultiArray> HumanBodyPoseObservation::keypointsMultiArray() const {
    // Both constructors accept null keypoints; the error is raised only here, so a returned
    // pointer is never null.
    if (!keypoints_) raise(VisionError::keypointsUnavailable);
    return keypoints_;
}

}  // namespace platform::vision
