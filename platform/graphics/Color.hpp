#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/Export.hpp"

namespace platform {

class Bundle;
struct NamedColor;

// The appearance colours are shown in. Named colours have a value for each.
enum class ColorScheme { light, dark };

// A colour in sRGB with straight (not premultiplied) components in [0, 1].
//
// A colour made from a name in a bundle's colour file (`Color(name, bundle)`) also remembers that
// entry: its components are the light value, and `resolved(scheme)` gives the value for the
// colour scheme in force where it is drawn (the view runtime resolves every colour it records).
struct OVRIX_API Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    // The bundle entry behind a named colour (kept for the process), and the opacity applied to it since.
    const NamedColor* named = nullptr;
    double namedOpacity = 1;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}
    // The colour called `name` in the bundle's colour file ("Colors.json"), exact and case-sensitive.
    // A name the bundle lacks is reported once on standard error and shows as magenta.
    Color(std::string_view name, const Bundle& bundle);

    // Grey with the given white level.
    static constexpr Color gray(double white, double alpha = 1) { return {white, white, white, alpha}; }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional).
    static std::optional<Color> fromHex(std::string_view text);

    // The same colour with its alpha multiplied by `factor` (clamped to [0, 1]; NaN gives transparent).
    Color opacity(double factor) const;
    // The plain colour shown in `scheme`: a named colour's value for it, with its opacity.
    Color resolved(ColorScheme scheme) const;
    bool isOpaque() const { return alpha >= 1; }
    constexpr bool operator==(const Color&) const = default;

    // Fixed colours, as published by the phone platform for the light appearance. The plain names
    // of the declarative toolkit (red, yellow, blue, green, ...) are the system colours.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color darkGray() { return gray(1.0 / 3.0); }
    static constexpr Color lightGray() { return gray(2.0 / 3.0); }
    static constexpr Color systemRed() { return rgb8(255, 59, 48); }
    static constexpr Color systemPink() { return rgb8(255, 45, 85); }
    static constexpr Color systemYellow() { return rgb8(255, 204, 0); }
    static constexpr Color systemTeal() { return rgb8(48, 176, 199); }
    // A shade darker than the phone platform's: it reads at 4.5:1 as text on white and on black, and
    // so does white text on it (the default button's title, a preview's blue page).
    static constexpr Color systemBlue() { return rgb8(0, 112, 240); }
    static constexpr Color systemGreen() { return rgb8(52, 199, 89); }
    static constexpr Color systemOrange() { return rgb8(255, 149, 0); }
    static constexpr Color systemGray() { return rgb8(142, 142, 147); }

    static constexpr Color rgb8(int r, int g, int b, double alpha = 1) {
        return {r / 255.0, g / 255.0, b / 255.0, alpha};
    }
};

}  // namespace platform
