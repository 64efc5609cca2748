/*
 * Walks a display list in drawing order and remembers the latest item that hides the whole canvas.
 * The walk carries down the transform to pixels and whether the clips so far all hold the canvas,
 * and tests each candidate rectangle in pixels. Groups other than transforms and clips are not
 * entered.
 */
#include "platform/ui/OpaqueCover.hpp"

#include <variant>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayListTree.hpp"
#include "platform/ui/PixelPlacement.hpp"

namespace platform {

namespace {
using Kind = DisplayItem::Kind;
}  // namespace

std::optional<std::size_t> OpaqueCover::lastIn(const DisplayListTree& tree, const Canvas& canvas) {
    if (!tree.isWellFormed()) return std::nullopt;
    const double width = canvas.pixelWidth(), height = canvas.pixelHeight();
    auto holdsCanvas = [&](const std::optional<Rect>& r) {
        // No rectangle counts as not holding. On a canvas 100 pixels wide, a right edge at 100
        // holds and one at 99.5 does not.
        return r && r->minX() <= 0 && r->minY() <= 0 && r->maxX() >= width && r->maxY() >= height;
    };
    std::optional<std::size_t> found;
    auto walk = [&](auto& self, std::size_t from, std::size_t to, const AffineTransform& toPixels, bool clipHolds) -> void {
        for (std::size_t i : tree.children(from, to)) {
            const DisplayItem& item = tree[i];
            if (item.kind == Kind::pushTransform) {
                // The item's own transform applies first, then those around it.
                self(self, i + 1, tree.end(i), item.transform.concatenating(toPixels), clipHolds);
            } else if (item.kind == Kind::pushClip) {
                self(self, i + 1, tree.end(i), toPixels, clipHolds && holdsCanvas(PixelPlacement::ofRectangle(item.path, toPixels)));
            } else if (item.kind == Kind::fill && clipHolds) {
                const auto* color = std::get_if<Color>(&item.paint);
                // A later cover overwrites an earlier one, so the last in drawing order wins.
                if (color && color->isOpaque() && holdsCanvas(PixelPlacement::ofRectangle(item.path, toPixels))) found = i;
            } else if (item.kind == Kind::custom && clipHolds && item.opaque) {
                if (holdsCanvas(PixelPlacement::ofRectangle(Path::rect(item.rect), toPixels))) found = i;
            } else if (item.kind == Kind::image && clipHolds && !item.templateImage) {
                if (holdsCanvas(PixelPlacement::ofPicture(item, toPixels)) && item.bitmap.isOpaque()) found = i;
            }
        }
    };
    walk(walk, 0, tree.items().size(), canvas.transformToPixels(), true);
    return found;
}

}  // namespace platform
