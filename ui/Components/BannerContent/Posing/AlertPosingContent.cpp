/*
 * Maps the posing verdict to a feedback branch and the branch to a message or an empty view; label
 * builds the padded message, and body adds font and alignment.
 */
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"

#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Components/BannerContent/FeedbackBranch.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

namespace ovrix {

using namespace platform;

AnyView AlertPosingContent::label() const {
    using content_style::localized;
    const FeedbackBranch branch = feedbackBranch(result);
    AnyView chosen;
    switch (branch) {
        // Nothing to correct when approved: the positioning message is not this step's.
        case FeedbackBranch::none:
        case FeedbackBranch::approved: chosen = EmptyView(); break;
        // The verdict is dereferenced without a check here and in the failed case, so
        // feedbackBranch must answer none for an empty result.
        case FeedbackBranch::notice: chosen = localized(localizedText(*result)); break;
        case FeedbackBranch::failed: chosen = localized(localizedText(*result->failure())); break;
    }
    // The padding stands outside the Switch, so it takes up room even when the chosen view is
    // empty.
    return VStack(HorizontalAlignment::center, {Switch(static_cast<std::size_t>(branch), chosen)}).padding();
}

AnyView AlertPosingContent::body() const {
    return content_style::boldCentred(label(), theme->titleFont());
}

AnyView AlertPosingContent_Previews::previews() {
    return VStack({
        AlertPosingContent(DetectionFeedback::emptyFrame()),
        AlertPosingContent(DetectionFeedback::failed(DetectionFailure::notUpright)),
    });
}

}  // namespace ovrix
