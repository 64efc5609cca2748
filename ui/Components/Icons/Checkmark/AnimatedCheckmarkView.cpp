/*
 * Layers the shared tick over the shared disc; body() draws from innerTrimEnd and scale, and each
 * appearance hands both states to BadgeAnimation::drawTickAndPop, which moves them.
 */
#include "ui/Components/Icons/Checkmark/AnimatedCheckmarkView.hpp"

#include "platform/ui/Stacks.hpp"
#include "ui/Components/Icons/BadgeAnimation.hpp"
#include "ui/Components/Icons/Checkmark/Checkmark.hpp"

namespace ovrix {

using namespace platform;

AnyView AnimatedCheckmarkView::body() const {
    return ZStack({BadgeAnimation::ringedDisc(theme->successColor()), BadgeAnimation::tick(*innerTrimEnd)})
        .frame(BadgeAnimation::kBadgeSide, BadgeAnimation::kBadgeSide)
        .scaleEffect(*scale)
        .onAppear([view = *this] { view.animate(); });
}

void AnimatedCheckmarkView::animate() const { BadgeAnimation::drawTickAndPop(animationDuration, innerTrimEnd, scale); }

// The bare shape with the badges' stroke and 40 × 30 frame, untrimmed, so the whole tick shows
// without an animation.
AnyView Checkmark_Previews::previews() {
    return BadgeAnimation::onBlack(Checkmark().stroke(Color::white(), BadgeAnimation::tickStroke()).frame(40, 30));
}

AnyView AnimatedCheckmarkView_Previews::previews() { return BadgeAnimation::onBlack(AnimatedCheckmarkView()); }

}  // namespace ovrix
