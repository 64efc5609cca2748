#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/vision/JointName.hpp"
#include "platform/vision/KeypointsMultiArray.hpp"
#include "platform/vision/RecognizedPoint.hpp"
#include "platform/vision/VisionError.hpp"

namespace platform::vision {

// One person found in one image: the joints the service covers, in its order, each with a recognized
// point. An immutable value; copies share the keypoints array.
class OVRIX_API HumanBodyPoseObservation {
public:
    // Every point is available, in the given order; its joint name is its identifier.
    explicit HumanBodyPoseObservation(std::vector<RecognizedPoint> points,
                                      std::shared_ptr<const KeypointsMultiArray> keypoints = nullptr);
    // The service lists `availableJointNames`; a listed joint without a point in `points` reports an
    // error when asked for.
    HumanBodyPoseObservation(std::vector<JointName> availableJointNames, std::vector<RecognizedPoint> points,
                             std::shared_ptr<const KeypointsMultiArray> keypoints = nullptr);

    const std::vector<JointName>& availableJointNames() const noexcept { return names_; }
    // Throws TypedError<VisionError>::jointNotRecognized when the observation has no point for `name`.
    const RecognizedPoint& recognizedPoint(const JointName& name) const;
    // Throws TypedError<VisionError>::keypointsUnavailable when the observation carries none.
    std::shared_ptr<const KeypointsMultiArray> keypointsMultiArray() const;

private:
    std::vector<JointName> names_;
    std::vector<RecognizedPoint> points_;
    std::shared_ptr<const KeypointsMultiArray> keypoints_;
};

}  // namespace platform::vision
