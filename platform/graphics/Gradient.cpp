/*
 * Builds a sorted list of colour stops and answers which colour lies at a given location. Both
 * constructors leave the stops in ascending order within 0 to 1, and colorAt depends on that when
 * it walks neighbouring pairs to the first one whose end reaches the location. With no stops, both
 * queries answer clear.
 */
#include "platform/graphics/Gradient.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

Gradient::Gradient(const std::vector<Color>& colors) {
    std::size_t n = colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Three colours land at 0, 0.5 and 1; a lone colour is placed directly, since 0 / 0 would
        // give NaN.
        stops_.push_back({colors[i], n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1)});
    }
}

Gradient::Gradient(std::vector<GradientStop> stops) : stops_(std::move(stops)) {
    for (auto& s : stops_) s.location = std::isnan(s.location) ? 0.0 : std::clamp(s.location, 0.0, 1.0);
    // Stable, so stops that share a location keep their given order, which decides the colour on
    // each side of a hard edge.
    std::stable_sort(stops_.begin(), stops_.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
}

std::optional<Color> Gradient::solidColor() const {
    if (stops_.empty()) return Color::clear();
    for (const auto& s : stops_) {
        if (!(s.color == stops_.front().color)) return std::nullopt;
    }
    return stops_.front().color;
}

Color Gradient::colorAt(double location) const {
    if (stops_.empty()) return Color::clear();
    if (std::isnan(location) || location <= stops_.front().location) return stops_.front().color;
    if (location >= stops_.back().location) return stops_.back().color;
    for (std::size_t i = 1; i < stops_.size(); ++i) {
        const auto& a = stops_[i - 1];
        const auto& b = stops_[i];
        if (location <= b.location) {
            double span = b.location - a.location;
            double t = span > 0 ? (location - a.location) / span : 1.0;
            // Interpolate premultiplied, as the renderer does.
            double alpha = a.color.alpha + (b.color.alpha - a.color.alpha) * t;
            auto mix = [&](double ca, double cb) {
                double v = ca * a.color.alpha + (cb * b.color.alpha - ca * a.color.alpha) * t;
                // Halfway from opaque red to a fully transparent colour, red is 0.5 / 0.5 = 1, so
                // the hue holds while alpha falls to 0.5.
                return alpha > 0 ? v / alpha : 0.0;
            };
            return {mix(a.color.red, b.color.red), mix(a.color.green, b.color.green), mix(a.color.blue, b.color.blue),
                    alpha};
        }
    }
    return stops_.back().color;
}

}  // namespace platform
