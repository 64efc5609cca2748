/*
 * Matches the pushes and pops of a flat display list into a tree, then computes which pixels a
 * subtree can change. The constructor's single pass fills `ends_`, and walks over one level use it
 * to jump whole groups. `extent` and `childrenExtent` call each other down that tree with a
 * Context: transforms add to `toPixels`, clips narrow `clip`, and results are pixel rectangles.
 * The tree keeps a reference to the list, so the list must outlive it and keep its length and
 * kinds.
 */
#include "platform/ui/DisplayListTree.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/BoxBlur.hpp"
#include "platform/graphics/TextLayout.hpp"

namespace platform {

namespace {
// `outset` is in the list's points, so it is added before the transform and scales with it. A
// width of 10 with outset 1 at scale 2 becomes 12 points, 24 pixels, then 26 with the fixed pixel
// on each side.
PixelRect leaf(const Rect& bounds, double outset, const DisplayListTree::Context& context) {
    // One pixel more for antialiasing and whole-pixel placement of pictures.
    Rect device = bounds.standardized().insetBy(-outset, -outset).applying(context.toPixels).insetBy(-1, -1);
    return PixelRect::covering(device).intersection(context.clip);
}
}  // namespace

DisplayListTree::DisplayListTree(const std::vector<DisplayItem>& items) : items_(items), ends_(items.size()) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Kind k = items[i].kind;
        // A push ends at the list's size until its pop is met. For fill, pushClip, fill, pop the
        // ends become 0, 3, 2, 3.
        ends_[i] = isPush(k) ? items.size() : i;
        if (isPush(k)) {
            open.push_back(i);
        } else if (k == Kind::pop && !open.empty()) {
            ends_[open.back()] = i;
            open.pop_back();
        } else if (k == Kind::maskContent && (open.empty() || items[open.back()].kind != Kind::pushMask)) {
            wellFormed_ = false;  // the renderer would end the enclosing group here
        }
        if (k == Kind::custom && (items[i].drawingVersion == 0 || items[i].readsBackdrop)) hasCustom_ = true;
    }
    if (!open.empty()) wellFormed_ = false;  // a group without its pop runs to the end
}

bool DisplayListTree::isPush(Kind k) {
    return k == Kind::pushTransform || k == Kind::pushClip || k == Kind::pushLayer || k == Kind::pushShadow ||
           k == Kind::pushProjection || k == Kind::pushMask;
}

bool DisplayListTree::isUnbounded(BlendMode mode) {
    switch (mode) {
        case BlendMode::clear:
        case BlendMode::copy:
        case BlendMode::sourceIn:
        case BlendMode::sourceOut:
        // At source alpha 0 this yields destination × 0, so pixels the layer never drew on are
        // erased too.
        case BlendMode::destinationIn:
        case BlendMode::destinationAtop: return true;
        default: return false;
    }
}

std::vector<std::size_t> DisplayListTree::children(std::size_t from, std::size_t to) const {
    std::vector<std::size_t> out;
    // `to` is exclusive, so passing `end(i)` leaves the pop out. The size check also stops the
    // walk after an unclosed push, whose `next` is one past the list's size.
    for (std::size_t i = from; i < to && i < items_.size(); i = next(i)) out.push_back(i);
    return out;
}

// `toOutside` is added to, not reset, so the caller sets its starting value. It may already have
// changed when the result is null.
const DisplayItem* DisplayListTree::fillIn(std::size_t i, AffineTransform& toOutside) const {
    for (;;) {
        const DisplayItem& item = items_[i];
        if (item.kind == Kind::fill) return &item;
        if (item.kind != Kind::pushTransform) return nullptr;
        // An empty transform or one with two items is not a single fill.
        auto inside = children(i + 1, end(i));
        if (inside.size() != 1) return nullptr;
        // The inner transform applies first, then those around it.
        toOutside = item.transform.concatenating(toOutside);
        i = inside.front();
    }
}

PixelRect DisplayListTree::extent(std::size_t i, const Context& context, double scale) const {
    const DisplayItem& item = items_[i];
    switch (item.kind) {
        case Kind::pushTransform: {
            // The clip is already in pixels, so a transform leaves it alone.
            Context inner{item.transform.concatenating(context.toPixels), context.clip};
            const PixelRect reach = childrenExtent(i, inner, scale);
            // Empty must return before the widening, which would turn an empty rectangle at 0,0
            // into one 2 pixels wide.
            if (!item.inMotion || reach.isEmpty()) return reach;
            // Drawn from a picture, resampled: the filter reaches a pixel further.
            return PixelRect{reach.x0 - 1, reach.y0 - 1, reach.x1 + 1, reach.y1 + 1}.intersection(context.clip);
        }
        case Kind::pushClip: return childrenExtent(i, clipped(context, item.path), scale);
        case Kind::pushLayer: return isUnbounded(item.blendMode) ? context.clip : childrenExtent(i, context, scale);
        case Kind::pushShadow: {
            PixelRect content = childrenExtent(i, context, scale);
            // Radius and offset follow the canvas scale alone, not the transforms in `context`.
            // Radius 8 at scale 2 asks the blur for its reach at 8; if `reach` came to 10, content
            // 100 pixels wide would give a shadow 120 wide.
            if (content.isEmpty()) return {};
            // The blur spreads the layer's shape by its reach; the shadow sits at its offset.
            int reach = BoxBlur::reach(std::max(0.0, item.radius) * scale / 2) + 2;
            Rect shadow(content.x0 + item.offset.width * scale - reach, content.y0 + item.offset.height * scale - reach,
                        content.x1 - content.x0 + 2.0 * reach, content.y1 - content.y0 + 2.0 * reach);
            return content.unionWith(PixelRect::covering(shadow)).intersection(context.clip);
        }
        case Kind::pushProjection: {
            // The projected image of `item.rect` bounds the whole group, so its children are not
            // visited. Without image bounds nothing is drawn.
            auto bounds = item.projection.imageBounds(item.rect, ProjectiveTransform::kMinimumDrawnW);
            return bounds ? leaf(*bounds, 0, context) : PixelRect{};
        }
        case Kind::pushMask: return childrenExtent(i, context, scale);
        case Kind::pop:
        case Kind::maskContent: return {};
        case Kind::custom: return item.drawingVersion != 0 && !item.readsBackdrop ? leaf(item.rect, 0, context) : context.clip;
        case Kind::fill:
            if (item.path.isEmpty()) return {};
            return leaf(item.path.boundingRect(), 0, context);
        case Kind::stroke: {
            const StrokeStyle& s = item.stroke;
            // Written as a negation so that a NaN width also counts as nothing to draw.
            if (item.path.isEmpty() || !(s.lineWidth > 0)) return {};
            double reachFactor = 1;
            // Miter tips can reach the limit times half the width: width 4 with limit 10 widens
            // the bounds by 20 points. A limit that is not finite counts as 10.
            if (s.lineJoin == LineJoin::miter) reachFactor = std::max(reachFactor, std::isfinite(s.miterLimit) ? s.miterLimit : 10.0);
            if (s.lineCap == LineCap::square) reachFactor = std::max(reachFactor, std::numbers::sqrt2);
            return leaf(item.path.boundingRect(), s.lineWidth / 2 * reachFactor, context);
        }
        case Kind::text: {
            if (!item.text) return {};
            // Glyphs may reach past the layout box (accents, italics): a generous margin.
            return leaf(Rect(item.origin, item.text->size()), item.text->font().pointSize / 2, context);
        }
        case Kind::image:
        case Kind::svg: return leaf(item.rect, 0, context);
    }
    return context.clip;
}

PixelRect DisplayListTree::childrenExtent(std::size_t i, const Context& context, double scale) const {
    if (items_[i].kind == Kind::pushMask) {
        // The content is kept only where the mask draws.
        PixelRect content, mask;
        bool inMask = false;
        // Children before the marker add to `content`, those after it to `mask`. The marker's own
        // extent is empty, and without a marker the result is empty.
        for (std::size_t c : children(i + 1, end(i))) {
            if (items_[c].kind == Kind::maskContent) inMask = true;
            (inMask ? mask : content) = (inMask ? mask : content).unionWith(extent(c, context, scale));
        }
        return content.intersection(mask);
    }
    PixelRect out;
    for (std::size_t c : children(i + 1, end(i))) out = out.unionWith(extent(c, context, scale));
    return out;
}

bool DisplayListTree::childrenPieces(std::size_t i, const Context& context, double scale, std::size_t limit,
                                     std::vector<PixelRect>& out) const {
    // Pieces are appended, and `limit` counts those already in `out`. After false, `out` may hold
    // only part of the pieces.
    for (std::size_t c : children(i + 1, end(i))) {
        const DisplayItem& item = items_[c];
        if (item.kind == Kind::pushTransform || item.kind == Kind::pushClip) {
            Context inner = item.kind == Kind::pushClip ? clipped(context, item.path)
                                                        : Context{item.transform.concatenating(context.toPixels), context.clip};
            if (!childrenPieces(c, inner, scale, limit, out)) return false;
            continue;
        }
        // A shadow's blur and custom drawing read the pixels around them: what they hold is not cut.
        for (std::size_t k = c; k <= end(c) && k < items_.size(); ++k) {
            if (items_[k].kind == Kind::pushShadow || items_[k].kind == Kind::custom) return false;
        }
        PixelRect e = extent(c, context, scale);
        if (e.isEmpty()) continue;
        if (out.size() >= limit) return false;
        out.push_back(e);
    }
    return true;
}

// Uses the path's bounding box, so a round clip is overestimated at its corners. The extra pixel
// covers antialiased edges.
DisplayListTree::Context DisplayListTree::clipped(const Context& context, const Path& path) {
    PixelRect inside = PixelRect::covering(path.boundingRect().applying(context.toPixels).insetBy(-1, -1));
    return {context.toPixels, context.clip.intersection(inside)};
}

}  // namespace platform
