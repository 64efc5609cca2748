#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Icons/Arrow.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// A direction hint: the upward arrow glyph at twice its size, tinted with the theme's primary icon
// colour, on an 82-point circle in the icon background colour. Each time it comes on screen the
// glyph swings on the spring into its direction (a quarter turn): the direction shows by the
// rotation alone (positive angles clockwise on screen).
struct ArrowIconView : platform::View<ArrowIconView> {
    platform::Environment<OvrixThemeConfiguration> theme;
    // The direction shown, seeded from the initializer for a new identity; `arrow.binding()` is its
    // binding. Only an appearance reads it for the turn.
    platform::State<Arrow> arrow;

    explicit ArrowIconView(Arrow arrow) : arrow(arrow) {}

    platform::AnyView body() const override;

private:
    // Degrees, clockwise on screen.
    platform::State<double> rotationAngle{0.0};
};

struct ArrowIconView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
