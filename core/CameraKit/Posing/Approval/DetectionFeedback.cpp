/*
 * Turns failure reasons and frame verdicts into text, and text back into failures. One table
 * serves both directions: an enumerator's number is its index, so a name found at position i
 * yields enumerator i.
 */
#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"

#include <array>

namespace ovrix {
namespace {

// The order must match DetectionFailure: tooFarLeft is 2 and reads entry 2. A reordered enum would
// still compile and give wrong names.
constexpr std::array<std::string_view, 19> detectionFailureRawValues{
    "tooFar",         "tooClose",       "tooFarLeft",    "tooFarRight",     "backward",
    "cameraTooHigh",  "cameraTooLow",   "emptySpaceTop", "emptySpaceBottom", "notUpright",
    "badLegPose",     "badArmPose",     "rightArmRaised", "leftArmRaised",  "rightArmTooHigh",
    "leftArmTooHigh", "rightArmTooLow", "leftArmTooLow", "badArmAlignment",
};

}  // namespace

std::string_view rawValue(DetectionFailure failure) {
    return detectionFailureRawValues[static_cast<std::size_t>(failure)];
}

std::optional<DetectionFailure> detectionFailureFromRawValue(std::string_view text) {
    for (std::size_t i = 0; i < detectionFailureRawValues.size(); ++i) {
        if (detectionFailureRawValues[i] == text) return static_cast<DetectionFailure>(i);
    }
    return std::nullopt;
}

std::string DetectionFeedback::description() const {
    switch (kind_) {
        // failure_ can be dereferenced unchecked because failed() alone builds this kind, and it
        // sets one.
        case Kind::failed: return "FrameFeedback.failed: " + std::string(rawValue(*failure_));
        case Kind::approved: return "PoseResult.approved";
        case Kind::emptyFrame: return "PoseResult.emptyFrame";
        case Kind::incompleteData: return "PoseResult.incompleteData";
        case Kind::multiplePeople: return "PoseResult.multiplePeople";
    }
    return "";
}

}  // namespace ovrix
