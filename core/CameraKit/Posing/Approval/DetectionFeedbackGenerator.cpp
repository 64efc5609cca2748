/*
 * Joins the framing and stance checks into one verdict for a frame. generateFeedback asks
 * PositionApprover first and goes on to PoseApprover only if framing passes; a result that is not
 * approved then translates itself through its detectionFeedback. A framing problem carries over
 * one to one, while a set of stance problems is cut down to a single failure by a priority table.
 */
#include "core/CameraKit/Posing/Approval/DetectionFeedbackGenerator.hpp"

#include <algorithm>
#include <array>
#include <vector>
#include <utility>

#include "core/CameraKit/Posing/Approval/PoseApprover.hpp"
#include "core/CameraKit/Posing/Approval/PositionApprover.hpp"

namespace ovrix {

// Converts by number, so a value inserted or moved among the first nine of one enum must be
// changed in the other as well; the compiler would not notice a mismatch.
DetectionFailure detectionFailure(PositioningProblem problem) {
    // The first nine failures carry the framing problems' names, in the same order.
    return static_cast<DetectionFailure>(static_cast<int>(problem));
}

DetectionFeedback PositioningResult::detectionFeedback() const {
    switch (kind_) {
        case Kind::failed: return DetectionFeedback::failed(detectionFailure(*problem_));
        case Kind::approved: return DetectionFeedback::approved();
        case Kind::emptyFrame: return DetectionFeedback::emptyFrame();
        case Kind::incompleteData: return DetectionFeedback::incompleteData();
        case Kind::multiplePoses: return DetectionFeedback::multiplePeople();
    }
    return DetectionFeedback::approved();
}

DetectionFeedback PoseResult::detectionFeedback() const {
    switch (kind_) {
        case Kind::failed: return mapPoseErrorToDetectionFeedback(problems_);
        case Kind::approved: return DetectionFeedback::approved();
        case Kind::emptyFrame: return DetectionFeedback::emptyFrame();
        case Kind::incompleteData: return DetectionFeedback::incompleteData();
        case Kind::multiplePoses: return DetectionFeedback::multiplePeople();
    }
    return DetectionFeedback::approved();
}

// The rank of the group decides, not the order within the set: leaning together with unevenKnees
// gives badLegPose, since the leg group stands first. Two raised wrists put armsRaised beside both
// single-arm problems, so its group has to precede theirs for badArmPose to come out.
DetectionFeedback PoseResult::mapPoseErrorToDetectionFeedback(const PoseProblemSet& problems) {
    using P = PoseProblem;
    using F = DetectionFailure;
    struct Group {
        std::vector<PoseProblem> members;
        DetectionFailure failure;
    };
    // Tested in order; the first group that shares a member with the set decides.
    static const std::array<Group, 10> priority{{
        {{P::legsNotSpread, P::rightLegNotSpread, P::rightLegTooWide, P::leftLegNotSpread, P::leftLegTooWide,
          P::unevenKnees, P::unevenAnkles, P::offCenterKnees, P::offCenterAnkles},
         F::badLegPose},
        {{P::upsideDown, P::leaning}, F::notUpright},
        {{P::armsRaised}, F::badArmPose},
        {{P::rightArmRaised}, F::rightArmRaised},
        {{P::leftArmRaised}, F::leftArmRaised},
        {{P::rightArmTooHigh}, F::rightArmTooHigh},
        {{P::leftArmTooHigh}, F::leftArmTooHigh},
        {{P::rightArmNotSpread}, F::rightArmTooLow},
        {{P::leftArmNotSpread}, F::leftArmTooLow},
        {{P::unevenShoulders, P::unevenElbows, P::unevenWrists, P::elbowsNotSpread, P::wristsNotSpread,
          P::offCenterShoulders, P::offCenterElbows, P::offCenterWrists},
         F::badArmAlignment},
    }};
    for (const auto& group : priority) {
        if (std::any_of(group.members.begin(), group.members.end(),
                        [&](PoseProblem member) { return problems.contains(member); })) {
            return DetectionFeedback::failed(group.failure);
        }
    }
    // feetNotPerpendicular belongs to no group, so a set holding nothing else ends here.
    return DetectionFeedback::approved();
}

// With both flags false the frame is approved unexamined. The flags also decide what a frame
// without poses gives: emptyFrame from the framing check, incompleteData when only stance is asked
// for.
DetectionFeedback DetectionFeedbackGenerator::generateFeedback(const std::optional<std::vector<Pose>>& poses,
                                                               bool includePosition, bool includePose) {
    if (includePosition) {
        const auto result = PositionApprover::determinePositionAcceptability(poses);
        if (result != PositioningResult::approved()) return result.detectionFeedback();
    }
    if (includePose) {
        const auto result = PoseApprover::determinePoseAcceptability(poses);
        if (result != PoseResult::approved()) return result.detectionFeedback();
    }
    return DetectionFeedback::approved();
}

}  // namespace ovrix
