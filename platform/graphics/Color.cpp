/*
 * Parses hex colours and carries named colours through opacity and scheme changes. A named colour
 * holds its light value plus a link to its entry, and resolved uses the link to reach the dark
 * value.
 */
#include "platform/graphics/Color.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/NamedColor.hpp"

namespace platform {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts opaque for six digits: "FF8000" gives 255, 128, 0, 255.
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = hi * 16 + lo;
    }
    return rgb8(bytes[0], bytes[1], bytes[2], bytes[3] / 255.0);
}

Color::Color(std::string_view name, const Bundle& bundle) {
    const NamedColor& entry = NamedColor::lookup(name, bundle);
    *this = entry.light;
    // Must follow the assignment, which overwrites every field.
    named = &entry;
}

Color Color::opacity(double factor) const {
    Color c = *this;
    c.alpha = std::isnan(factor) ? 0.0 : std::clamp(alpha * factor, 0.0, 1.0);
    // Tracked apart from alpha, so the dark value gets the same factor: opacity(0.5) on a dark
    // alpha of 0.8 resolves to 0.4.
    if (named) c.namedOpacity = std::isnan(factor) ? 0.0 : namedOpacity * factor;
    return c;
}

Color Color::resolved(ColorScheme scheme) const {
    if (!named) return *this;
    if (scheme == ColorScheme::light) return {red, green, blue, alpha};
    const Color& dark = named->dark;
    return {dark.red, dark.green, dark.blue, std::clamp(dark.alpha * namedOpacity, 0.0, 1.0)};
}

}  // namespace platform
