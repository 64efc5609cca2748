#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CameraKit/Posing/Approval/JointMap.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix {

class DetectionFeedback;
enum class DetectionFailure;

enum class PositioningProblem {
    tooFar,
    tooClose,
    tooFarLeft,
    tooFarRight,
    backward,
    cameraTooHigh,
    cameraTooLow,
    emptySpaceTop,
    emptySpaceBottom,
};

// The case name, as in "tooFar".
std::string_view toString(PositioningProblem problem);
// The failure of the same name.
DetectionFailure detectionFailure(PositioningProblem problem);

// The framing verdict of one frame.
class PositioningResult {
public:
    enum class Kind { failed, approved, emptyFrame, incompleteData, multiplePoses };

    static PositioningResult failed(PositioningProblem problem) { return {Kind::failed, problem}; }
    static PositioningResult approved() { return {Kind::approved, std::nullopt}; }
    static PositioningResult emptyFrame() { return {Kind::emptyFrame, std::nullopt}; }
    static PositioningResult incompleteData() { return {Kind::incompleteData, std::nullopt}; }
    static PositioningResult multiplePoses() { return {Kind::multiplePoses, std::nullopt}; }

    Kind kind() const noexcept { return kind_; }
    // The problem of a `failed` result.
    std::optional<PositioningProblem> problem() const noexcept { return problem_; }

    friend bool operator==(const PositioningResult&, const PositioningResult&) = default;

    // A log text, as in "PositioningResult.failed: tooFar".
    std::string description() const;
    DetectionFeedback detectionFeedback() const;

private:
    PositioningResult(Kind kind, std::optional<PositioningProblem> problem) : kind_(kind), problem_(problem) {}
    Kind kind_;
    std::optional<PositioningProblem> problem_;
};

// Framing rules: exactly one person, whole body in the picture, right distance and camera height,
// centred. Pure; never throws.
class PositionApprover {
public:
    static PositioningResult determinePositionAcceptability(const std::optional<std::vector<Pose>>& poses);

private:
    // Requires the nine joints the acceptance checks for.
    static PositioningResult checkJoints(const JointMap& joints);
};

}  // namespace ovrix
