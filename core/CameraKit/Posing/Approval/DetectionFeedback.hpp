#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Export.hpp"

namespace ovrix {

// The user-facing reasons a frame fails; raw values are the case names.
enum class DetectionFailure {
    tooFar,
    tooClose,
    tooFarLeft,
    tooFarRight,
    backward,
    cameraTooHigh,
    cameraTooLow,
    emptySpaceTop,
    emptySpaceBottom,
    notUpright,
    badLegPose,
    badArmPose,
    rightArmRaised,
    leftArmRaised,
    rightArmTooHigh,
    leftArmTooHigh,
    rightArmTooLow,
    leftArmTooLow,
    badArmAlignment,
};

OVRIX_API std::string_view rawValue(DetectionFailure failure);
// Case-sensitive, whole text; no value for any other text.
OVRIX_API std::optional<DetectionFailure> detectionFailureFromRawValue(std::string_view text);

// The one verdict of a frame that the rest of the framework reads.
class OVRIX_API DetectionFeedback {
public:
    enum class Kind { failed, approved, emptyFrame, incompleteData, multiplePeople };

    static DetectionFeedback failed(DetectionFailure failure) { return {Kind::failed, failure}; }
    static DetectionFeedback approved() { return {Kind::approved, std::nullopt}; }
    static DetectionFeedback emptyFrame() { return {Kind::emptyFrame, std::nullopt}; }
    static DetectionFeedback incompleteData() { return {Kind::incompleteData, std::nullopt}; }
    static DetectionFeedback multiplePeople() { return {Kind::multiplePeople, std::nullopt}; }

    Kind kind() const noexcept { return kind_; }
    // The failure of a `failed` value.
    std::optional<DetectionFailure> failure() const noexcept { return failure_; }

    friend bool operator==(const DetectionFeedback&, const DetectionFeedback&) = default;

    // A log text, as in "FrameFeedback.failed: tooFar" or "PoseResult.approved".
    std::string description() const;

private:
    DetectionFeedback(Kind kind, std::optional<DetectionFailure> failure) : kind_(kind), failure_(failure) {}
    Kind kind_;
    std::optional<DetectionFailure> failure_;
};

}  // namespace ovrix
