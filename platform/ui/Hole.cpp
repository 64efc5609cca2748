/*
 * Recognises a display list layer that punches an opaque shape out of its group, and tells whether
 * that shape's outline is convex. The hole points at the fill inside the tree instead of copying
 * it, so it must not outlive that item. The convexity test needs a hole that at() returned,
 * because it reads the fill unchecked.
 */
#include "platform/ui/Hole.hpp"

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include "platform/ui/DisplayListTree.hpp"

namespace platform {

std::optional<Hole> Hole::at(const DisplayListTree& tree, std::size_t layer) {
    const DisplayItem& item = tree[layer];
    // Written as a negation so that a NaN opacity is refused too.
    if (item.kind != DisplayItem::Kind::pushLayer || item.blendMode != BlendMode::destinationOut || !(item.opacity >= 1)) {
        return std::nullopt;
    }
    auto held = tree.children(layer + 1, tree.end(layer));
    Hole hole;
    // fillIn also sets toGroup, the mapping from the fill's space to the group's.
    hole.fill = held.size() == 1 ? tree.fillIn(held[0], hole.toGroup) : nullptr;
    const auto* color = hole.fill ? std::get_if<Color>(&hole.fill->paint) : nullptr;
    if (!color || !color->isOpaque()) return std::nullopt;
    return hole;
}

bool Hole::isConvex() const {
    std::vector<Point> points;
    for (const auto& e : fill->path.elements()) {
        if (e.kind == Path::ElementKind::move && !points.empty()) return false;
        int count = e.kind == Path::ElementKind::cubicCurve ? 3 : e.kind == Path::ElementKind::quadCurve ? 2
                    : e.kind == Path::ElementKind::close                                                ? 0
                                                                                                        : 1;
        for (int k = 0; k < count; ++k) {
            // Repeated points are skipped: a zero-length edge has no direction, and the turn at
            // that corner would be lost from the sum.
            if (points.empty() || !(points.back() == e.points[k])) points.push_back(e.points[k]);
        }
    }
    while (points.size() > 1 && points.front() == points.back()) points.pop_back();
    if (points.size() < 3) return true;  // no inside at all
    double turning = 0;
    int sign = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        Point a = points[k], b = points[(k + 1) % points.size()], c = points[(k + 2) % points.size()];
        Point u = b - a, v = c - b;
        double cross = u.x * v.y - u.y * v.x;
        // Points in a straight line give a cross product of 0 and set no direction.
        if (cross != 0) {
            int s = cross > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return false;
            sign = s;
        }
        turning += std::atan2(cross, u.x * v.x + u.y * v.y);
    }
    // A square's four quarter turns add up to 2π; a five-pointed star drawn in one stroke also
    // turns one way but adds up to 4π, so it is refused.
    return std::abs(std::abs(turning) - 2 * std::numbers::pi) < 1e-6;
}

}  // namespace platform
