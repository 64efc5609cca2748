#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The success badge of the step pages: a 92-point disc in the theme's success colour whose white
// tick draws in and pops right after it comes on screen, while its 6-point rim turns white as a pie
// sweeps around it, linearly over `progressDuration`. Everything starts from its appearance.
struct AnimatedProgressCheckmarkView : platform::View<AnimatedProgressCheckmarkView> {
    platform::Environment<OvrixThemeConfiguration> theme;
    // The time step d of the tick and the pop, in seconds.
    double animationDuration = 0.15;
    // The rim's fraction and the seconds its fill to 1 takes: view state, seeded by the initializer
    // when the badge first comes on screen.
    platform::State<double> progress{0.0};
    platform::State<double> progressDuration{3.0};

    AnimatedProgressCheckmarkView() = default;
    explicit AnimatedProgressCheckmarkView(double animationDuration, double progress = 0, double progressDuration = 3)
        : animationDuration(animationDuration), progress(progress), progressDuration(progressDuration) {}

    platform::AnyView body() const override;
    // The tick and the pop as the success badge's, and the rim from `progress` to 1 over
    // `progressDuration`, all issued at once.
    void animate() const;

private:
    platform::State<double> scale{1.0};
    platform::State<double> innerTrimEnd{0.0};
};

struct AnimatedProgressCheckmarkView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
