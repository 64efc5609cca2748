#pragma once

#include <cmath>
#include <vector>

#include "platform/ui/TreeHost.hpp"
#include "platform/ui/detail/TransformModifier.hpp"

namespace ovrix::testing {

// What the badges' and hints' spring (mass 1, stiffness 250, damping 8, at rest) still has to go,
// as a fraction of its change, `t` seconds after it starts (1 before).
inline double springRemaining(double t) {
    if (t <= 0) return 1;
    const double omega = std::sqrt(250.0 - 16.0);  // damped angular frequency
    return std::exp(-4 * t) * (std::cos(omega * t) + 4 / omega * std::sin(omega * t));
}

// The values a node shows now (its animations included).
inline platform::AnimatableData shown(platform::TreeHost& host, platform::Node& node) {
    return host.graph().animations().presentedValues(node);
}

// The rotation and scale modifiers in tree order (outermost first).
inline std::vector<platform::Node*> transforms(platform::TreeHost& host) {
    host.update();
    return host.findAll([](platform::Node& n) { return n.view().type() == typeid(platform::TransformModifier); });
}

inline double shownScale(platform::TreeHost& host, platform::Node& node) { return shown(host, node).at(1); }
inline double shownDegrees(platform::TreeHost& host, platform::Node& node) {
    return shown(host, node).at(0) * 180 / M_PI;
}

}  // namespace ovrix::testing
