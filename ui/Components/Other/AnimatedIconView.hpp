#pragma once

#include "platform/ui/Animation.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// Any icon, tinted with the theme's primary icon colour, on an 82-point disc in its primary colour,
// pulsing between 1.8 and 2.0 times its natural size (ease-out over 0.75 s, back and forth) from
// when it comes on screen until it leaves.
struct AnimatedIconView : platform::View<AnimatedIconView> {
    explicit AnimatedIconView(platform::Image icon) : icon(std::move(icon)) {}

    platform::AnyView body() const override;

    // The picture shown, as given.
    platform::Image icon;

private:
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::State<bool> animate{false};
    platform::Animation animation = platform::Animation::easeOut(0.75).repeatForever(true);
};

struct AnimatedIconView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
