/*
 * Draws the positioning verdict as an icon over a message. The body reduces the optional verdict
 * to a feedback branch, builds that branch's content, and asks failureIcon for an icon only when
 * the verdict is a failure. Two identities are nested: the outer Switch is numbered by branch, the
 * inner one by the failure's icon. Going from tooFar to tooClose thus changes the inner number
 * from 1 to 2 while the failed branch around it stays.
 */
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"

#include <cstddef>
#include <utility>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Components/BannerContent/FeedbackBranch.hpp"
#include "ui/Components/Icons/AnimatedErrorView.hpp"
#include "ui/Components/Icons/ArrowIconView.hpp"
#include "ui/Components/Icons/CameraIconView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedCheckmarkView.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

namespace ovrix {

using namespace platform;

namespace {

// The icon of a failure, in the branch that is its identity: one per framing failure, one shared by
// every stance failure. The arrows point where the person should go, the camera where the phone should.
std::pair<std::size_t, AnyView> failureIcon(DetectionFailure failure) {
    using Direction = CameraIconView::Direction;
    switch (failure) {
        case DetectionFailure::tooFar: return {1, ArrowIconView(Arrow::down)};
        case DetectionFailure::tooClose: return {2, ArrowIconView(Arrow::up)};
        // The arrow opposes the error: someone too far left is sent right, and the other way round
        // below.
        case DetectionFailure::tooFarLeft: return {3, ArrowIconView(Arrow::right)};
        case DetectionFailure::tooFarRight: return {4, ArrowIconView(Arrow::left)};
        // Looks like the default case but has a number of its own, so a stance failure that
        // follows (10) starts a fresh error mark.
        case DetectionFailure::backward: return {5, AnimatedErrorView()};
        case DetectionFailure::cameraTooHigh: return {6, CameraIconView(Direction::down)};
        case DetectionFailure::cameraTooLow: return {7, CameraIconView(Direction::up)};
        // Shows the same downward camera as cameraTooHigh, yet under 8 instead of 6, so passing
        // from one to the other still replaces the icon.
        case DetectionFailure::emptySpaceTop: return {8, CameraIconView(Direction::down)};
        case DetectionFailure::emptySpaceBottom: return {9, CameraIconView(Direction::up)};
        // A failure added to the enumeration without a case here lands in this one and shares its
        // icon view.
        default: return {10, AnimatedErrorView()};
    }
}

}  // namespace

AnyView AlertPositioningContent::body() const {
    using content_style::boldCentred;
    using content_style::localized;
    // Captures by reference, so it must not outlive this call; the cases below run it at once.
    auto message = [&](const LocalizedStringKey& key) { return boldCentred(localized(key), theme->titleFont()); };

    const FeedbackBranch branch = feedbackBranch(result);
    AnyView chosen;
    switch (branch) {
        case FeedbackBranch::none: chosen = EmptyView(); break;
        // Relies on feedbackBranch giving notice or failed only when a verdict is present, since
        // result is dereferenced without a check.
        case FeedbackBranch::notice: chosen = Group({AnimatedErrorView(), message(localizedText(*result))}); break;
        case FeedbackBranch::approved:
            chosen = Group({AnimatedCheckmarkView(), message("Positioning.Text.Complete.Message")});
            break;
        case FeedbackBranch::failed: {
            // The feedback's own key is empty for a failure: the words are the failure's.
            const DetectionFailure failure = *result->failure();
            auto [iconBranch, icon] = failureIcon(failure);
            chosen = Group({Switch(iconBranch, icon), message(localizedText(failure))});
            break;
        }
    }
    return content_style::column({Switch(static_cast<std::size_t>(branch), chosen)});
}

AnyView AlertPositioningContent_Previews::previews() {
    return VStack({
        AlertPositioningContent(DetectionFeedback::approved()),
        AlertPositioningContent(DetectionFeedback::emptyFrame()),
        AlertPositioningContent(DetectionFeedback::failed(DetectionFailure::tooClose)),
        HStack({
            AlertPositioningContent(DetectionFeedback::failed(DetectionFailure::cameraTooHigh)),
            AlertPositioningContent(DetectionFeedback::failed(DetectionFailure::cameraTooLow)),
        }),
    });
}

}  // namespace ovrix
