/*
 * Keeps an angle as one double in radians: degrees are converted on the way in and on the way out,
 * and sums, differences, negation and scaling work on the stored value without wrapping it to a
 * full turn.
 */
#pragma once

#include <compare>
#include <numbers>

namespace platform {

// An angle; positive angles turn from +x towards +y (clockwise on a y-down screen).
class Angle {
public:
    constexpr Angle() = default;
    static constexpr Angle radians(double value) { return Angle(value); }
    static constexpr Angle degrees(double value) { return Angle(value * std::numbers::pi / 180.0); }
    static constexpr Angle zero() { return Angle(); }

    constexpr double radians() const { return radians_; }
    constexpr double degrees() const { return radians_ * 180.0 / std::numbers::pi; }

    constexpr Angle operator+(Angle other) const { return Angle(radians_ + other.radians_); }
    constexpr Angle operator-(Angle other) const { return Angle(radians_ - other.radians_); }
    constexpr Angle operator-() const { return Angle(-radians_); }
    constexpr Angle operator*(double factor) const { return Angle(radians_ * factor); }
    constexpr bool operator==(const Angle&) const = default;
    // Compares the unwrapped radians, so 0 and 360 degrees differ; a NaN angle is unordered
    // against everything.
    constexpr auto operator<=>(const Angle&) const = default;

private:
    constexpr explicit Angle(double value) : radians_(value) {}
    double radians_ = 0;
};

}  // namespace platform
