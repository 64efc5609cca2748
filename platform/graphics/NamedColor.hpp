#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/Color.hpp"

namespace platform {

class Bundle;

// An entry of a bundle's colour file ("Colors.json", read by ColorTable): its value in each colour
// scheme. Made once per (bundle, name) on first use and kept for the life of the process, so that
// colours can point at it.
struct NamedColor {
    std::string name;
    Color light;
    Color dark;
    bool found = false;

    // Shown for a name the bundle lacks: visibly wrong, never silently transparent.
    static constexpr Color missingColor() { return {1, 0, 1, 1}; }
    // The file of a bundle that holds its named colours.
    static constexpr std::string_view kFileName = "Colors";
    static constexpr std::string_view kFileType = "json";

    // The entry `name` of the bundle's colour file; safe from any thread. A name the bundle lacks
    // (or a bundle without a readable colour file) is reported once on standard error.
    static const NamedColor& lookup(std::string_view name, const Bundle& bundle);
};

}  // namespace platform
