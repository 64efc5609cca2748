#include "platform/ui/DisplayListDiff.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/BoxBlur.hpp"
#include "platform/graphics/TextLayout.hpp"

namespace platform {

namespace {

using Kind = DisplayItem::Kind;
using Items = std::vector<DisplayItem>;

bool isPush(Kind k) {
    return k == Kind::pushTransform || k == Kind::pushClip || k == Kind::pushLayer || k == Kind::pushShadow ||
           k == Kind::pushProjection || k == Kind::pushMask;
}

// Operators that change the destination where the layer is transparent: the whole clip.
bool isUnbounded(BlendMode mode) {
    switch (mode) {
        case BlendMode::clear:
        case BlendMode::copy:
        case BlendMode::sourceIn:
        case BlendMode::sourceOut:
        case BlendMode::destinationIn:
        case BlendMode::destinationAtop: return true;
        default: return false;
    }
}

bool samePaint(const Paint& a, const Paint& b) {
    if (a.index() != b.index()) return false;
    if (const auto* c = std::get_if<Color>(&a)) return *c == std::get<Color>(b);
    if (const auto* l = std::get_if<LinearGradientPaint>(&a)) {
        const auto& m = std::get<LinearGradientPaint>(b);
        return l->gradient == m.gradient && l->start == m.start && l->end == m.end &&
               l->drawsBeforeStart == m.drawsBeforeStart && l->drawsAfterEnd == m.drawsAfterEnd;
    }
    const auto& g = std::get<AngularGradientPaint>(a);
    const auto& h = std::get<AngularGradientPaint>(b);
    return g.gradient == h.gradient && g.center == h.center && g.startAngle == h.startAngle && g.endAngle == h.endAngle;
}

bool sameBitmap(const Bitmap& a, const Bitmap& b) {
    return a.data() == b.data() && a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
           a.scale() == b.scale();
}

struct Context {
    AffineTransform toPixels;
    PixelRect clip;
};

// One list with, for every push, the index of its pop (the end of the list when it has none).
class Tree {
public:
    explicit Tree(const Items& items) : items_(items), ends_(items.size()) {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Kind k = items[i].kind;
            ends_[i] = isPush(k) ? items.size() : i;
            if (isPush(k)) {
                open.push_back(i);
            } else if (k == Kind::pop && !open.empty()) {
                ends_[open.back()] = i;
                open.pop_back();
            } else if (k == Kind::maskContent && (open.empty() || items[open.back()].kind != Kind::pushMask)) {
                wellFormed_ = false;  // the renderer would end the enclosing group here
            }
            if (k == Kind::custom) hasCustom_ = true;
        }
        if (!open.empty()) wellFormed_ = false;  // a group without its pop runs to the end
    }

    const Items& items() const { return items_; }
    const DisplayItem& operator[](std::size_t i) const { return items_[i]; }
    std::size_t end(std::size_t i) const { return ends_[i]; }
    // The item after the subtree starting at `i`.
    std::size_t next(std::size_t i) const { return isPush(items_[i].kind) ? ends_[i] + 1 : i + 1; }
    bool drawsUnknown() const { return hasCustom_ || !wellFormed_; }

    std::vector<std::size_t> children(std::size_t from, std::size_t to) const {
        std::vector<std::size_t> out;
        for (std::size_t i = from; i < to && i < items_.size(); i = next(i)) out.push_back(i);
        return out;
    }

    bool sameSubtree(std::size_t i, const Tree& o, std::size_t j) const {
        std::size_t length = end(i) - i;
        if (length != o.end(j) - j) return false;
        for (std::size_t k = 0; k <= length && i + k < items_.size(); ++k) {
            if (!sameDrawing(items_[i + k], o.items_[j + k])) return false;
        }
        return true;
    }

    // Where the item at `i` (with everything it holds) can change pixels.
    PixelRect extent(std::size_t i, const Context& context, double scale) const {
        const DisplayItem& item = items_[i];
        switch (item.kind) {
            case Kind::pushTransform: {
                Context inner{item.transform.concatenating(context.toPixels), context.clip};
                return childrenExtent(i, inner, scale);
            }
            case Kind::pushClip: return childrenExtent(i, clipped(context, item.path), scale);
            case Kind::pushLayer:
                return isUnbounded(item.blendMode) ? context.clip : childrenExtent(i, context, scale);
            case Kind::pushShadow: {
                PixelRect content = childrenExtent(i, context, scale);
                if (content.isEmpty()) return {};
                // The blur spreads the layer's shape by its reach; the shadow sits at its offset.
                int reach = BoxBlur::reach(std::max(0.0, item.radius) * scale / 2) + 2;
                Rect shadow(content.x0 + item.offset.width * scale - reach, content.y0 + item.offset.height * scale - reach,
                            content.x1 - content.x0 + 2.0 * reach, content.y1 - content.y0 + 2.0 * reach);
                return content.unionWith(PixelRect::covering(shadow)).intersection(context.clip);
            }
            case Kind::pushProjection: {
                auto bounds = item.projection.imageBounds(item.rect, ProjectiveTransform::kMinimumDrawnW);
                return bounds ? leaf(*bounds, 0, context) : PixelRect{};
            }
            case Kind::pushMask: {
                PixelRect content, mask;
                bool inMask = false;
                for (std::size_t c : children(i + 1, end(i))) {
                    if (items_[c].kind == Kind::maskContent) inMask = true;
                    (inMask ? mask : content) = (inMask ? mask : content).unionWith(extent(c, context, scale));
                }
                return content.intersection(mask);
            }
            case Kind::pop:
            case Kind::maskContent: return {};
            case Kind::custom: return context.clip;
            case Kind::fill:
                if (item.path.isEmpty()) return {};
                return leaf(item.path.boundingRect(), 0, context);
            case Kind::stroke: {
                const StrokeStyle& s = item.stroke;
                if (item.path.isEmpty() || !(s.lineWidth > 0)) return {};
                double reachFactor = 1;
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

    PixelRect childrenExtent(std::size_t i, const Context& context, double scale) const {
        PixelRect out;
        for (std::size_t c : children(i + 1, end(i))) out = out.unionWith(extent(c, context, scale));
        return out;
    }

    Context clipped(const Context& context, const Path& path) const {
        PixelRect inside = PixelRect::covering(path.boundingRect().applying(context.toPixels).insetBy(-1, -1));
        return {context.toPixels, context.clip.intersection(inside)};
    }

    // Every group that is drawn whole or not at all (shadows, projections) with its extent.
    void collectShadows(std::size_t from, std::size_t to, const Context& context, double scale,
                        std::vector<PixelRect>& out) const {
        for (std::size_t c : children(from, to)) {
            const DisplayItem& item = items_[c];
            if (!isPush(item.kind)) continue;
            Context inner = context;
            if (item.kind == Kind::pushTransform) inner.toPixels = item.transform.concatenating(context.toPixels);
            if (item.kind == Kind::pushClip) inner = clipped(context, item.path);
            if (item.kind == Kind::pushShadow || item.kind == Kind::pushProjection) {
                if (PixelRect e = extent(c, context, scale); !e.isEmpty()) out.push_back(e);
            }
            // Inside a projection, extents are not known in pixels: the group is taken whole.
            if (item.kind == Kind::pushProjection) continue;
            collectShadows(c + 1, end(c), inner, scale, out);
        }
    }

private:
    static PixelRect leaf(const Rect& bounds, double outset, const Context& context) {
        // One pixel more for antialiasing and whole-pixel placement of pictures.
        Rect device = bounds.standardized().insetBy(-outset, -outset).applying(context.toPixels).insetBy(-1, -1);
        return PixelRect::covering(device).intersection(context.clip);
    }

    const Items& items_;
    std::vector<std::size_t> ends_;
    bool hasCustom_ = false;
    bool wellFormed_ = true;
};

class Differ {
public:
    Differ(const Tree& before, const Tree& after, double scale, DamageRegion& region)
        : before_(before), after_(after), scale_(scale), region_(region) {}

    void children(std::size_t a0, std::size_t a1, const Context& ca, std::size_t b0, std::size_t b1, const Context& cb) {
        auto as = before_.children(a0, a1);
        auto bs = after_.children(b0, b1);
        std::size_t shorter = std::min(as.size(), bs.size());
        std::size_t prefix = 0;
        while (prefix < shorter && before_.sameSubtree(as[prefix], after_, bs[prefix])) ++prefix;
        std::size_t suffix = 0;
        while (suffix < shorter - prefix &&
               before_.sameSubtree(as[as.size() - 1 - suffix], after_, bs[bs.size() - 1 - suffix])) {
            ++suffix;
        }
        std::size_t changedBefore = as.size() - prefix - suffix;
        std::size_t changedAfter = bs.size() - prefix - suffix;
        if (changedBefore == changedAfter) {
            for (std::size_t k = prefix; k < prefix + changedBefore; ++k) node(as[k], ca, bs[k], cb);
            return;
        }
        // Items came or went: everything between the unchanged ends is drawn again.
        for (std::size_t k = prefix; k < prefix + changedBefore; ++k) region_.add(before_.extent(as[k], ca, scale_));
        for (std::size_t k = prefix; k < prefix + changedAfter; ++k) region_.add(after_.extent(bs[k], cb, scale_));
    }

private:
    void node(std::size_t a, const Context& ca, std::size_t b, const Context& cb) {
        const DisplayItem& x = before_[a];
        const DisplayItem& y = after_[b];
        bool descend = x.kind == y.kind && sameDrawing(x, y) &&
                       (x.kind == Kind::pushTransform || x.kind == Kind::pushClip);
        if (descend) {
            Context ia = ca, ib = cb;
            if (x.kind == Kind::pushTransform) {
                ia.toPixels = x.transform.concatenating(ca.toPixels);
                ib.toPixels = y.transform.concatenating(cb.toPixels);
            } else {
                ia = before_.clipped(ca, x.path);
                ib = after_.clipped(cb, y.path);
            }
            children(a + 1, before_.end(a), ia, b + 1, after_.end(b), ib);
            return;
        }
        if (before_.sameSubtree(a, after_, b)) return;
        region_.add(before_.extent(a, ca, scale_));
        region_.add(after_.extent(b, cb, scale_));
    }

    const Tree& before_;
    const Tree& after_;
    double scale_;
    DamageRegion& region_;
};

}  // namespace

bool sameDrawing(const DisplayItem& a, const DisplayItem& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Kind::pushTransform: return a.transform == b.transform;
        case Kind::pushClip: return a.rule == b.rule && a.path == b.path;
        case Kind::pushLayer: return a.opacity == b.opacity && a.blendMode == b.blendMode;
        case Kind::pushShadow: return a.radius == b.radius && a.offset == b.offset && samePaint(a.paint, b.paint);
        case Kind::pushProjection: return a.projection == b.projection && a.rect == b.rect;
        case Kind::pushMask:
        case Kind::maskContent:
        case Kind::pop: return true;
        case Kind::fill: return a.rule == b.rule && samePaint(a.paint, b.paint) && a.path == b.path;
        case Kind::stroke: return a.stroke == b.stroke && samePaint(a.paint, b.paint) && a.path == b.path;
        case Kind::text: return a.text == b.text && a.origin == b.origin && samePaint(a.paint, b.paint);
        case Kind::image:
            return a.rect == b.rect && a.filter == b.filter && a.templateImage == b.templateImage &&
                   (!a.templateImage || samePaint(a.paint, b.paint)) && sameBitmap(a.bitmap, b.bitmap);
        case Kind::svg:
            return a.rect == b.rect && a.templateImage == b.templateImage &&
                   (!a.templateImage || samePaint(a.paint, b.paint)) && a.svgImage == b.svgImage;
        case Kind::custom: return false;
    }
    return false;
}

void addDamage(const DisplayList& before, const DisplayList& after, const AffineTransform& toPixels, double scale,
               DamageRegion& region) {
    Tree old(before.items());
    Tree now(after.items());
    if (old.drawsUnknown() || now.drawsUnknown()) {
        region.addAll();
        return;
    }
    const Context root{toPixels, region.bounds()};
    Differ(old, now, scale, region).children(0, old.items().size(), root, 0, now.items().size(), root);
    if (region.isEmpty() || region.coversAll()) return;
    // A shadow drawn in part would blur only that part, and a projected group's inner shadows are not
    // known in pixels: take each one the damage touches whole.
    std::vector<PixelRect> shadows;
    now.collectShadows(0, now.items().size(), root, scale, shadows);
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& s : shadows) {
            if (region.intersects(s) && !region.contains(s)) {
                region.add(s);
                grown = true;
            }
        }
    }
}

}  // namespace platform
