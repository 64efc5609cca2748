/*
 * Decides for each group whether it is drawn as usual, drawn into a new picture, or composited
 * from a kept one. The caller starts every frame with beginFrame() and then asks use() for its
 * groups. A group's first sight is only recorded; a match in the next frame earns it a picture,
 * and later frames find that picture by comparing the whole drawing. The pictures stay owned here,
 * so a returned pointer lasts only until its picture is dropped.
 */
#include "platform/ui/KeptGroups.hpp"

#include <algorithm>

#include "platform/graphics/DrawingCounts.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/DisplayListTree.hpp"

namespace platform {

bool KeptGroups::Drawing::sameAs(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels, double scale,
                                 const PixelRect& bounds) const {
    // Both ends count: a push at 4 with its end at 9 makes 6 items.
    const std::size_t count = tree.end(push) - push + 1;
    if (items.size() != count || !(this->toPixels == toPixels) || this->scale != scale || !(this->bounds == bounds)) return false;
    for (std::size_t k = 0; k < count; ++k) {
        if (!sameDrawing(items[k], tree[push + k])) return false;
    }
    return true;
}

KeptGroups::Drawing KeptGroups::drawingOf(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels, double scale,
                                          const PixelRect& bounds) {
    const auto& all = tree.items();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(push);
    return {std::vector<DisplayItem>(first, first + static_cast<std::ptrdiff_t>(tree.end(push) - push + 1)), toPixels, scale, bounds};
}

// The comparison must come before the increment: when frame 7 has just finished, a picture last
// used in 7 stays and one from 6 goes.
void KeptGroups::beginFrame() {
    // A group not drawn in the frame before has left the list: its memory goes with it.
    std::erase_if(kept_, [this](const Kept& k) { return k.lastFrame < frame_; });
    ++frame_;
    seenBefore_.swap(seen_);
    seen_.clear();
}

void KeptGroups::forget(const Canvas* picture) {
    std::erase_if(kept_, [picture](const Kept& k) { return k.picture.get() == picture; });
}

void KeptGroups::clear() {
    kept_.clear();
    seenBefore_.clear();
    seen_.clear();
}

KeptGroups::Use KeptGroups::use(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels, double scale,
                                const PixelRect& bounds) {
    // A group whose end lies outside the list, or that covers no pixels, is drawn as usual.
    if (push >= tree.items().size() || tree.end(push) >= tree.items().size() || bounds.isEmpty()) return {};
    for (Kept& k : kept_) {
        if (k.drawing.sameAs(tree, push, toPixels, scale, bounds)) {
            k.lastFrame = frame_;
            return {k.picture.get(), false};
        }
    }
    const bool seen = std::any_of(seenBefore_.begin(), seenBefore_.end(),
                                  [&](const Drawing& d) { return d.sameAs(tree, push, toPixels, scale, bounds); });
    if (!seen) {
        seen_.push_back(drawingOf(tree, push, toPixels, scale, bounds));
        return {};
    }
    // Drawn alike twice running: kept, in place of the one used longest ago when there are enough.
    if (kept_.size() >= kMostKept) {
        // This may drop a picture handed out earlier in the same frame, so the caller must be done
        // with one picture before asking for the next.
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.lastFrame < b.lastFrame; }));
    }
    Kept k{drawingOf(tree, push, toPixels, scale, bounds), std::make_unique<Canvas>(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, scale),
           frame_};
    kept_.push_back(std::move(k));
    ++DrawingCounts::ofThisThread().keptPicturesMade;
    return {kept_.back().picture.get(), true};
}

}  // namespace platform
