/*
 * Stacks a disc with a growing white pie, a smaller disc and the tick, so that the pie shows only
 * as a rim. Appearing starts the tick, the pop and the rim from one call to animate().
 */
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/Icons/BadgeAnimation.hpp"
#include "ui/Components/Shapes/PieShape.hpp"

namespace ovrix {

using namespace platform;

AnyView AnimatedProgressCheckmarkView::body() const {
    const Color& success = theme->successColor();
    AnyView rim = Circle()
                      .fill(success)
                      .overlay(PieShape(*progress).foregroundColor(Color::white()))
                      .aspectRatio(std::nullopt, ContentMode::aspectFit)
                      .animation(Animation::linear(*progressDuration), *progress);
    // The 80-point disc hides the middle of the pie: (92 - 80) / 2 leaves a 6-point rim. It has to
    // lie above the rim layer and below the tick.
    return ZStack({rim, Circle().fill(success).frame(80, 80), BadgeAnimation::tick(*innerTrimEnd)})
        .frame(BadgeAnimation::kBadgeSide, BadgeAnimation::kBadgeSide)
        .scaleEffect(*scale)
        .onAppear([view = *this] { view.animate(); });
}

void AnimatedProgressCheckmarkView::animate() const {
    BadgeAnimation::drawTickAndPop(animationDuration, innerTrimEnd, scale);
    withAnimation(Animation::linear(*progressDuration), [&] { progress.set(1.0); });
}

AnyView AnimatedProgressCheckmarkView_Previews::previews() {
    return BadgeAnimation::onBlack(AnimatedProgressCheckmarkView());
}

}  // namespace ovrix
