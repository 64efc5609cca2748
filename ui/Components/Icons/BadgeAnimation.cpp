/*
 * Builds the pieces the badges are layered from and runs the success badges' shared animation on
 * state the caller passes in, so nothing is kept here.
 */
#include "ui/Components/Icons/BadgeAnimation.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/Icons/Checkmark/Checkmark.hpp"

namespace ovrix {

platform::AnyView BadgeAnimation::ringedDisc(const platform::Color& color) {
    using namespace platform;
    // strokeBorder keeps the ring inside the circle's edge: in a 92-point frame the colour shows
    // 80 points across.
    return Circle().strokeBorder(Color::white(), kRingWidth).background(Circle().fill(color));
}

platform::StrokeStyle BadgeAnimation::tickStroke() {
    platform::StrokeStyle style;
    style.lineWidth = 6;
    style.lineCap = platform::LineCap::round;
    style.lineJoin = platform::LineJoin::round;
    return style;
}

platform::AnyView BadgeAnimation::tick(double trimEnd) {
    // Trimming before stroking gives the partly drawn tick a round cap at its moving end.
    return Checkmark().trim(0, trimEnd).stroke(platform::Color::white(), tickStroke()).frame(40, 30);
}

void BadgeAnimation::drawTickAndPop(double d, const platform::State<double>& innerTrimEnd,
                                    const platform::State<double>& scale) {
    using platform::Animation;
    platform::withAnimation(Animation::linear(d).delay(d), [&] {
        innerTrimEnd.set(1.0);
        scale.set(kPoppedScale);
    });
    // The delay 2 * d is the moment the linear growth ends (d of delay plus d of motion): 0.30 s
    // for d = 0.15.
    platform::withAnimation(spring().delay(2 * d), [&] { scale.set(1.0); });
}

platform::AnyView BadgeAnimation::onBlack(const platform::AnyView& badge) {
    using namespace platform;
    return ZStack({ColorView(Color::black()).ignoresSafeArea(), badge});
}

}  // namespace ovrix
