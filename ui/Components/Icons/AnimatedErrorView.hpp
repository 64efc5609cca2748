#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The failure badge: a 92-point disc in the theme's error colour with a 6-point white ring, in
// which two white bars lying on each other turn apart into a cross (+45° and −45°) while the badge
// grows to 1.3 times its size, then springs back. Runs each time the view comes on screen.
struct AnimatedErrorView : platform::View<AnimatedErrorView> {
    platform::Environment<OvrixThemeConfiguration> theme;
    // The time step d of the animation, in seconds.
    double animationDuration = 0.15;

    AnimatedErrorView() = default;
    explicit AnimatedErrorView(double animationDuration) : animationDuration(animationDuration) {}

    platform::AnyView body() const override;
    // From d the bars turn and the badge grows, on the spring; from 2d a second spring pulls the
    // scale back by 0.3 while the first still moves (the two motions add up).
    void animate() const;

private:
    platform::State<double> scale{1.0};
    platform::State<bool> animateX{false};
};

struct AnimatedErrorView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
