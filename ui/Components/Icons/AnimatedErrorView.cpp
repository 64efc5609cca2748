/*
 * Draws two crossing bars over the ringed disc and animates them through state: body() derives the
 * bar angles from animateX and the badge's size from scale, and its onAppear calls animate(),
 * which sets both.
 */
#include "ui/Components/Icons/AnimatedErrorView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/Icons/BadgeAnimation.hpp"

namespace ovrix {

using namespace platform;

namespace {
AnyView bar(double degrees) {
    return Rectangle().fill(Color::white()).cornerRadius(3).frame(46, 6).rotationEffect(Angle::degrees(degrees));
}
}  // namespace

AnyView AnimatedErrorView::body() const {
    const bool crossed = *animateX;
    return ZStack({BadgeAnimation::ringedDisc(theme->errorColor()), bar(crossed ? 45 : 0), bar(crossed ? -45 : 0)})
        .frame(BadgeAnimation::kBadgeSide, BadgeAnimation::kBadgeSide)
        .scaleEffect(*scale)
        .onAppear([view = *this] { view.animate(); });
}

void AnimatedErrorView::animate() const {
    const double d = animationDuration;
    withAnimation(BadgeAnimation::spring().delay(d), [&] {
        animateX.set(true);
        scale.set(BadgeAnimation::kPoppedScale);
    });
    // Only the delays put the two motions in order: with d = 0.15 the growth starts at 0.15 s and
    // the return at 0.30 s.
    withAnimation(BadgeAnimation::spring().delay(2 * d), [&] { scale.set(1.0); });
}

AnyView AnimatedErrorView_Previews::previews() { return BadgeAnimation::onBlack(AnimatedErrorView()); }

}  // namespace ovrix
