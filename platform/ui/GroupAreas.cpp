#include "platform/ui/GroupAreas.hpp"

#include <utility>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PixelRect.hpp"
#include "platform/graphics/PixelRegion.hpp"
#include "platform/ui/DisplayListTree.hpp"
#include "platform/ui/Hole.hpp"

namespace platform {

namespace {
using Kind = DisplayItem::Kind;

Rect asRect(const PixelRect& r) { return Rect(r.x0, r.y0, r.width(), r.height()); }

// Pixels the group at `push` ends up holding nothing in: those its last item, a hole of a convex
// outline, erases whole. Nothing it holds need be drawn there.
std::vector<PixelRect> erasedPixels(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels) {
    auto inside = tree.children(push + 1, tree.end(push));
    if (inside.size() < 2) return {};
    const auto hole = Hole::at(tree, inside.back());
    if (!hole || !hole->isConvex()) return {};
    return PixelRegion::wholePixelsInside(hole->fill->path.transformed(hole->toGroup.concatenating(toPixels)));
}
}  // namespace

std::optional<Rect> GroupAreas::bounds(const DisplayListTree& tree, std::size_t index, const Canvas& canvas) {
    const PixelRect whole{0, 0, canvas.pixelWidth(), canvas.pixelHeight()};
    // What the group holds: a shadow's reach lies outside its layer.
    PixelRect reach = tree.childrenExtent(index, {canvas.transformToPixels(), whole}, canvas.scale());
    if (tree[index].kind == Kind::pushLayer && DisplayListTree::isUnbounded(tree[index].blendMode)) reach = whole;
    if (reach == whole) return std::nullopt;
    return asRect(reach);
}

std::optional<std::vector<Rect>> GroupAreas::ofLayer(const DisplayListTree& tree, std::size_t index, BlendMode mode,
                                                     const Canvas& canvas) {
    if (DisplayListTree::isUnbounded(mode)) return std::nullopt;
    constexpr std::size_t kMostPieces = 16, kMostAreas = 8, kMostAreasRoundAHole = 12;
    const PixelRect whole{0, 0, canvas.pixelWidth(), canvas.pixelHeight()};
    std::vector<PixelRect> pieces;
    PixelRect all;
    std::vector<PixelRect> areas;
    if (tree.childrenPieces(index, {canvas.transformToPixels(), whole}, canvas.scale(), kMostPieces, pieces)) {
        for (const auto& p : pieces) all = all.unionWith(p);
        areas = PixelRegion::apart(pieces, kMostAreas);
    } else {
        all = tree.childrenExtent(index, {canvas.transformToPixels(), whole}, canvas.scale());
    }
    // Where a hole at the end of the group erases whole pixels, the group is drawn round it: unless
    // what it holds reads the pixels around (a shadow's blur, custom drawing).
    bool readsAround = false;
    for (std::size_t k = index; k <= tree.end(index) && k < tree.items().size(); ++k) {
        readsAround = readsAround || tree[k].kind == Kind::pushShadow || tree[k].kind == Kind::custom;
    }
    if (!readsAround) {
        std::vector<PixelRect> left = areas.empty() ? std::vector<PixelRect>{all} : areas;
        for (const PixelRect& erased : erasedPixels(tree, index, canvas.transformToPixels())) left = PixelRegion::without(left, erased);
        if (left.empty()) return std::vector<Rect>{};  // erased whole: the group shows nothing
        if (left.size() <= kMostAreasRoundAHole) areas = std::move(left);
    }
    // Apart only when that saves a good part of the surface (each area replays the group's content).
    long long covered = 0;
    for (const auto& a : areas) covered += a.area();
    if (areas.empty() || covered * 4 > all.area() * 3) areas.assign(1, all);
    if (all.isEmpty()) areas.clear();
    if (areas.size() == 1 && areas[0] == whole) return std::nullopt;
    std::vector<Rect> out;
    for (const auto& a : areas) out.push_back(asRect(a));
    return out;
}

}  // namespace platform
