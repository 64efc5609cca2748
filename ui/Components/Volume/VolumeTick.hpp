#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The 75 % mark of the volume slider: a short dashed vertical line above a small triangle pointing up
// at it, both in the theme's secondary colour. 15 by 45 points inside the default padding; it only draws.
struct VolumeTick : platform::View<VolumeTick> {
    platform::Environment<OvrixThemeConfiguration> theme;

    platform::AnyView body() const override;
};

// One tick by itself in the environment's default theme.
struct VolumeTick_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
