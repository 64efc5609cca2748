#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The success badge: a 92-point disc in the theme's success colour with a 6-point white ring, in
// which a white tick draws itself in while the badge grows to 1.3 times its size and springs back.
// The animation runs each time the view comes on screen.
struct AnimatedCheckmarkView : platform::View<AnimatedCheckmarkView> {
    platform::Environment<OvrixThemeConfiguration> theme;
    // The time step d of the animation, in seconds.
    double animationDuration = 0.15;

    AnimatedCheckmarkView() = default;
    explicit AnimatedCheckmarkView(double animationDuration) : animationDuration(animationDuration) {}

    platform::AnyView body() const override;
    // From d to 2d the tick draws in and the badge grows linearly to 1.3; from 2d it springs back.
    void animate() const;

private:
    platform::State<double> scale{1.0};
    platform::State<double> innerTrimEnd{0.0};
};

struct Checkmark_Previews {
    static platform::AnyView previews();
};

struct AnimatedCheckmarkView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
