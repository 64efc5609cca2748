/*
 * Three-component arithmetic for points and directions, passed by value and free of shared state.
 */
#pragma once

#include <cmath>

namespace platform::sim {

// A point or direction in metres.
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(double f) const { return {x * f, y * f, z * f}; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr double dot(Vector3 o) const { return x * o.x + y * o.y + z * o.z; }
    // The order of operands matters: x cross y is z, while y cross x is -z. Parallel vectors give
    // zero.
    constexpr Vector3 cross(Vector3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    // The zero vector stays zero.
    Vector3 normalized() const {
        // The comparison avoids dividing by zero, and as it is false for NaN, a NaN length gives
        // the zero vector too.
        const double l = length();
        return l > 0 ? *this * (1.0 / l) : Vector3{};
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

}  // namespace platform::sim
