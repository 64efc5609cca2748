#include "platform/ui/CutOut.hpp"

#include "platform/ui/DisplayListTree.hpp"
#include "platform/ui/Hole.hpp"
#include "platform/ui/PixelPlacement.hpp"

namespace platform {

std::optional<CutOut> CutOut::in(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels) {
    auto inside = tree.children(push + 1, tree.end(push));
    if (inside.size() != 2) return std::nullopt;
    // First a fill of a rectangle, axis-aligned on the canvas.
    AffineTransform leafToGroup = AffineTransform::identity();
    const DisplayItem* leaf = tree.fillIn(inside[0], leafToGroup);
    if (!leaf) return std::nullopt;
    const auto rectangle = PixelPlacement::ofRectangle(leaf->path, leafToGroup.concatenating(toPixels));
    if (!rectangle) return std::nullopt;
    const Rect area = *rectangle;
    // Then a hole, a pixel and more inside the rectangle: no pixel lies on both outlines, so the rows
    // the rasterizer samples are the same as for each alone.
    const auto hole = Hole::at(tree, inside[1]);
    auto groupToLeaf = leafToGroup.inverted();
    if (!hole || !hole->hasSimpleInside() || !groupToLeaf) return std::nullopt;
    const Path& holePath = hole->fill->path;
    const Rect reach = holePath.boundingRect().applying(hole->toGroup.concatenating(toPixels)).insetBy(-1, -1);
    const Rect solid = area.insetBy(1, 1);
    if (reach.minX() < solid.minX() || reach.minY() < solid.minY() || reach.maxX() > solid.maxX() || reach.maxY() > solid.maxY()) {
        return std::nullopt;
    }
    CutOut out{leaf->path, leaf->paint, leafToGroup};
    out.area.addPath(holePath, hole->toGroup.concatenating(*groupToLeaf));
    return out;
}

}  // namespace platform
