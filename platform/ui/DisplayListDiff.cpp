/*
 * Finds which pixels differ between two recorded lists and adds them to a damage region. Both
 * lists are viewed as trees of groups and walked together, level by level, with a context on each
 * side that holds the way to pixels and the clip. Equal runs at both ends of a level are skipped;
 * what remains is either entered, when only its content can differ, or damaged whole by its old
 * and new extents. Afterwards the damage grows over the shadows and projections it touches. Lists
 * that draw something unknown skip all this and damage everything.
 */
#include "platform/ui/DisplayListDiff.hpp"

#include "platform/ui/DisplayListTree.hpp"

#include <algorithm>

namespace platform {

namespace {

using Kind = DisplayItem::Kind;
using Tree = DisplayListTree;
using Context = DisplayListTree::Context;

// The equal index makes the std::get calls below valid. Whatever is neither a colour nor a linear
// gradient is taken for an angular one, so a further kind of paint needs its own branch here.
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

// Compares where the pixels are, not their values: the same picture in another buffer counts as
// changed.
bool sameBitmap(const Bitmap& a, const Bitmap& b) {
    return a.data() == b.data() && a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
           a.scale() == b.scale();
}

// Pushes and pops are items too, so two runs of equal length with equal items also nest alike, and
// no recursion is needed.
bool sameSubtree(const Tree& a, std::size_t i, const Tree& b, std::size_t j) {
    std::size_t length = a.end(i) - i;
    if (length != b.end(j) - j) return false;
    for (std::size_t k = 0; k <= length && i + k < a.items().size(); ++k) {
        if (!sameDrawing(a[i + k], b[j + k])) return false;
    }
    return true;
}

// Every group that is drawn whole or not at all (shadows, projections) with its extent.
void collectShadows(const Tree& tree, std::size_t from, std::size_t to, const Context& context, double scale,
                    std::vector<PixelRect>& out) {
    for (std::size_t c : tree.children(from, to)) {
        const DisplayItem& item = tree[c];
        if (!Tree::isPush(item.kind)) continue;
        // Layers and masks hand their context on unchanged; only transforms and clips alter it.
        Context inner = context;
        if (item.kind == Kind::pushTransform) inner.toPixels = item.transform.concatenating(context.toPixels);
        if (item.kind == Kind::pushClip) inner = Tree::clipped(context, item.path);
        if (item.kind == Kind::pushShadow || item.kind == Kind::pushProjection) {
            // The extent is measured in the outer context, since the item itself stands there;
            // `inner` is for its content.
            if (PixelRect e = tree.extent(c, context, scale); !e.isEmpty()) out.push_back(e);
        }
        // Inside a projection, extents are not known in pixels: the group is taken whole.
        if (item.kind == Kind::pushProjection) continue;
        // The walk goes on inside a shadow, so a nested shadow gets an entry of its own.
        collectShadows(tree, c + 1, tree.end(c), inner, scale, out);
    }
}

class Differ {
public:
    Differ(const Tree& before, const Tree& after, double scale, DamageRegion& region)
        : before_(before), after_(after), scale_(scale), region_(region) {}

    void children(std::size_t a0, std::size_t a1, const Context& ca, std::size_t b0, std::size_t b1, const Context& cb) {
        auto as = before_.children(a0, a1);
        auto bs = after_.children(b0, b1);
        std::size_t shorter = std::min(as.size(), bs.size());
        std::size_t prefix = 0;
        while (prefix < shorter && sameSubtree(before_, as[prefix], after_, bs[prefix])) ++prefix;
        std::size_t suffix = 0;
        // The limit keeps an item from counting in both runs. From A A to A A A the prefix is 2
        // and the suffix must stay 0; a suffix of 2 would make the unsigned counts below wrap
        // around.
        while (suffix < shorter - prefix &&
               sameSubtree(before_, as[as.size() - 1 - suffix], after_, bs[bs.size() - 1 - suffix])) {
            ++suffix;
        }
        // From A B C D to A X D, prefix and suffix are 1 each, leaving 2 changed items before and
        // 1 after: the extents of B, C and X are damaged.
        std::size_t changedBefore = as.size() - prefix - suffix;
        std::size_t changedAfter = bs.size() - prefix - suffix;
        // Equal counts pair the items by position, which lets a change deep inside one group
        // damage only its own part. Two counts of 0 add nothing.
        if (changedBefore == changedAfter) {
            for (std::size_t k = prefix; k < prefix + changedBefore; ++k) node(as[k], ca, bs[k], cb);
            return;
        }
        // Items came or went: everything between the unchanged ends is drawn again.
        for (std::size_t k = prefix; k < prefix + changedBefore; ++k) region_.add(before_.extent(as[k], ca, scale_));
        for (std::size_t k = prefix; k < prefix + changedAfter; ++k) region_.add(after_.extent(bs[k], cb, scale_));
    }

private:
    // Goes down only through equal transforms and clips, so both contexts describe the same space
    // at every level. That is why equal subtrees can be skipped without comparing contexts.
    void node(std::size_t a, const Context& ca, std::size_t b, const Context& cb) {
        const DisplayItem& x = before_[a];
        const DisplayItem& y = after_[b];
        // A changed transform or clip affects all it holds, so its group is damaged whole. So is a
        // layer, shadow, projection or mask with any change inside it.
        bool descend = x.kind == y.kind && sameDrawing(x, y) &&
                       (x.kind == Kind::pushTransform || x.kind == Kind::pushClip);
        if (descend) {
            Context ia = ca, ib = cb;
            if (x.kind == Kind::pushTransform) {
                ia.toPixels = x.transform.concatenating(ca.toPixels);
                ib.toPixels = y.transform.concatenating(cb.toPixels);
            } else {
                ia = Tree::clipped(ca, x.path);
                ib = Tree::clipped(cb, y.path);
            }
            children(a + 1, before_.end(a), ia, b + 1, after_.end(b), ib);
            return;
        }
        // Pairs between the unchanged ends can still be equal: from A B C to X B Y, B meets B.
        if (sameSubtree(before_, a, after_, b)) return;
        // The old extent has to be redrawn to remove what was there, the new one to show what is
        // there now.
        region_.add(before_.extent(a, ca, scale_));
        region_.add(after_.extent(b, cb, scale_));
    }

    const Tree& before_;
    const Tree& after_;
    double scale_;
    DamageRegion& region_;
};

}  // namespace

// Compares just the fields its kind draws with; a field newly used by a kind must be added to its
// case.
bool sameDrawing(const DisplayItem& a, const DisplayItem& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Kind::pushTransform:
            // The resting transform counts only in motion. Source and moment are left out, so a
            // later recording with the same values is equal.
            return a.transform == b.transform && a.inMotion == b.inMotion && (!a.inMotion || a.resting == b.resting);
        case Kind::pushClip: return a.rule == b.rule && a.path == b.path;
        case Kind::pushLayer: return a.opacity == b.opacity && a.blendMode == b.blendMode && a.inMotion == b.inMotion;
        case Kind::pushShadow: return a.radius == b.radius && a.offset == b.offset && samePaint(a.paint, b.paint);
        case Kind::pushProjection: return a.projection == b.projection && a.rect == b.rect && a.inMotion == b.inMotion;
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
        case Kind::custom:
            // With version 0 an item is not even equal to itself.
            return a.drawingVersion != 0 && a.drawingVersion == b.drawingVersion && a.drawingSource == b.drawingSource &&
                   a.rect == b.rect && a.opaque == b.opaque && a.readsBackdrop == b.readsBackdrop;
    }
    return false;
}

bool sameDrawing(const DisplayList& a, const DisplayList& b) {
    // The sizes must be compared first: this form of std::equal would read past the end of a
    // shorter second list.
    return a.items().size() == b.items().size() &&
           std::equal(a.items().begin(), a.items().end(), b.items().begin(), [](const DisplayItem& x, const DisplayItem& y) {
               return sameDrawing(x, y);
           });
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
    // Only the new list matters here, as it is the one to be drawn.
    collectShadows(now, 0, now.items().size(), root, scale, shadows);
    // One addition can make the region reach another shadow. With damage at 0–10 and shadows at
    // 15–30 and 5–20, the first pass adds only the second shadow; the region is then 0–20 and the
    // next pass takes the first. Once added, a shadow stays contained, so the loop ends.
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
