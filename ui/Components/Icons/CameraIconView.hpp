#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// A move-the-camera hint: the move-camera glyph for the direction (at its own size), tinted with
// the theme's primary icon colour, on an 82-point circle in the icon background colour. Each time
// it comes on screen the glyph springs from a quarter turn into the upright position.
struct CameraIconView : platform::View<CameraIconView> {
    enum class Direction { up, down };

    platform::Environment<OvrixThemeConfiguration> theme;
    // The direction shown, seeded from the initializer for a new identity; `direction.binding()` is
    // its binding. The glyph follows it at once; only an appearance turns.
    platform::State<Direction> direction;

    explicit CameraIconView(Direction direction) : direction(direction) {}

    // The glyph for the current direction.
    platform::Image icon() const;
    platform::AnyView body() const override;

private:
    // Degrees, clockwise on screen.
    platform::State<double> rotationAngle{0.0};
};

struct CameraIconView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
