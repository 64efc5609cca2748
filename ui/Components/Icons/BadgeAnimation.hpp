#pragma once

#include "platform/ui/Animation.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"

namespace ovrix {

// What the status badges and hints share: the spring of their pops and turns (mass 1, stiffness 250,
// damping 8: under-damped, damping ratio about 0.253), the badges' 92-point frame, the 6-point white
// ring and the scale they pop to.
struct BadgeAnimation {
    static constexpr double kBadgeSide = 92;
    static constexpr double kRingWidth = 6;
    static constexpr double kPoppedScale = 1.3;
    static platform::Animation spring() { return platform::Animation::interpolatingSpring(1, 250, 8, 0); }
    // A disc filled with `color` edged inside by the white ring.
    static platform::AnyView ringedDisc(const platform::Color& color);
    // The white tick of the success badges, 40 × 30 points, stroked 6 wide with round caps and joins
    // up to `trimEnd` of its length.
    static platform::AnyView tick(double trimEnd);
    static platform::StrokeStyle tickStroke();
    // The success badges' tick and pop, with step d: from d to 2d the tick draws in and the badge
    // grows linearly to 1.3; from 2d it springs back to 1 (the two scale motions add up).
    static void drawTickAndPop(double d, const platform::State<double>& innerTrimEnd, const platform::State<double>& scale);
    // A badge's preview: the badge centred over black that fills the screen.
    static platform::AnyView onBlack(const platform::AnyView& badge);
};

}  // namespace ovrix
