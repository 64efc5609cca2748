/*
 * Maps an optional detection result to the banner branch that shows it, with no result as a branch
 * of its own.
 */
#include "ui/Components/BannerContent/FeedbackBranch.hpp"

namespace ovrix {

FeedbackBranch feedbackBranch(const std::optional<DetectionFeedback>& result) {
    if (!result) return FeedbackBranch::none;
    switch (result->kind()) {
        case DetectionFeedback::Kind::failed: return FeedbackBranch::failed;
        case DetectionFeedback::Kind::approved: return FeedbackBranch::approved;
        // Named one by one with no default, so a compiler can warn when a new kind is not handled.
        case DetectionFeedback::Kind::emptyFrame:
        case DetectionFeedback::Kind::incompleteData:
        case DetectionFeedback::Kind::multiplePeople: break;
    }
    return FeedbackBranch::notice;
}

}  // namespace ovrix
