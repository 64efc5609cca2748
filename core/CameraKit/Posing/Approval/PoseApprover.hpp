#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/CameraKit/Posing/Approval/JointMap.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix {

class DetectionFeedback;

// Raw values are the case names.
enum class PoseProblem {
    armsRaised,
    rightArmRaised,
    leftArmRaised,
    rightArmTooHigh,
    rightArmNotSpread,
    leftArmTooHigh,
    leftArmNotSpread,
    legsNotSpread,
    rightLegNotSpread,
    rightLegTooWide,
    leftLegNotSpread,
    leftLegTooWide,
    feetNotPerpendicular,
    leaning,
    unevenShoulders,
    unevenElbows,
    unevenWrists,
    unevenKnees,
    unevenAnkles,
    offCenterShoulders,
    offCenterElbows,
    offCenterWrists,
    offCenterKnees,
    offCenterAnkles,
    elbowsNotSpread,
    wristsNotSpread,
    upsideDown,
};

std::string_view rawValue(PoseProblem problem);
// Case-sensitive; no value for any other text.
std::optional<PoseProblem> poseProblemFromRawValue(std::string_view text);

using PoseProblemSet = std::set<PoseProblem>;

// The stance verdict of one frame: every problem found.
class PoseResult {
public:
    enum class Kind { failed, approved, emptyFrame, incompleteData, multiplePoses };

    // `problems` is not empty.
    static PoseResult failed(PoseProblemSet problems) { return {Kind::failed, std::move(problems)}; }
    static PoseResult approved() { return {Kind::approved, {}}; }
    static PoseResult emptyFrame() { return {Kind::emptyFrame, {}}; }
    static PoseResult incompleteData() { return {Kind::incompleteData, {}}; }
    static PoseResult multiplePoses() { return {Kind::multiplePoses, {}}; }

    Kind kind() const noexcept { return kind_; }
    // The problems of a `failed` result; empty otherwise.
    const PoseProblemSet& problems() const noexcept { return problems_; }

    friend bool operator==(const PoseResult&, const PoseResult&) = default;

    // A log text, as in "PoseResult.failed: [leaning, unevenShoulders]".
    std::string description() const;
    DetectionFeedback detectionFeedback() const;

private:
    PoseResult(Kind kind, PoseProblemSet problems) : kind_(kind), problems_(std::move(problems)) {}
    static DetectionFeedback mapPoseErrorToDetectionFeedback(const PoseProblemSet& problems);

    Kind kind_;
    PoseProblemSet problems_;
};

// Stance rules: arms out and down, legs apart, level, centred and upright. Every failing rule adds
// its problem. Pure; never throws.
class PoseApprover {
public:
    static PoseResult determinePoseAcceptability(const std::optional<std::vector<Pose>>& poses);

    // Each check returns the problems its rules find, or no value when the map lacks a joint the
    // check reads.
    static std::optional<PoseProblemSet> checkArms(const JointMap& joints);
    static std::optional<PoseProblemSet> checkLegs(const JointMap& joints);
    static std::optional<PoseProblemSet> checkSymmetry(const JointMap& joints);
    static std::optional<PoseProblemSet> checkAlignment(const JointMap& joints);
};

}  // namespace ovrix
