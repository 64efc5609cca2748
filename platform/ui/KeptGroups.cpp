#include "platform/ui/KeptGroups.hpp"

#include <algorithm>

#include "platform/graphics/DrawingCounts.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/DisplayListTree.hpp"

namespace platform {

bool KeptGroups::Drawing::sameAs(const DisplayListTree& tree, std::size_t index, const AffineTransform& toPixels, double scale,
                                 const PixelRect& bounds, double opacity) const {
    const std::size_t count = tree.end(index) - index + 1;
    if (items.size() != count || !(this->bounds == bounds) || !(this->toPixels == toPixels) || this->scale != scale ||
        this->opacity != opacity) {
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (!sameDrawing(items[k], tree[index + k])) return false;
    }
    return true;
}

KeptGroups::Drawing KeptGroups::drawingOf(const DisplayListTree& tree, std::size_t index, const AffineTransform& toPixels, double scale,
                                          const PixelRect& bounds, double opacity) {
    const auto& all = tree.items();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(index);
    return {std::vector<DisplayItem>(first, first + static_cast<std::ptrdiff_t>(tree.end(index) - index + 1)), toPixels, scale, bounds,
            opacity};
}

long long KeptGroups::keptPixels() const {
    long long pixels = 0;
    for (const Kept& k : kept_) pixels += k.drawing.bounds.area();
    return pixels;
}

void KeptGroups::beginFrame() {
    // A group not drawn in the frame before has left the list: its memory goes with it.
    std::erase_if(kept_, [this](const Kept& k) { return k.lastFrame < frame_; });
    ++frame_;
    seenBefore_.swap(seen_);
    seen_.clear();
}

KeptGroups::Use KeptGroups::use(const DisplayListTree& tree, std::size_t index, const AffineTransform& toPixels, double scale,
                                const PixelRect& bounds, double opacity) {
    if (index >= tree.items().size() || tree.end(index) >= tree.items().size() || bounds.isEmpty() || bounds.area() > kMostKeptPixels) {
        return {};
    }
    for (Kept& k : kept_) {
        if (k.drawing.sameAs(tree, index, toPixels, scale, bounds, opacity)) {
            k.lastFrame = frame_;
            return {k.picture.get(), false};
        }
    }
    const bool seen = std::any_of(seenBefore_.begin(), seenBefore_.end(),
                                  [&](const Drawing& d) { return d.sameAs(tree, index, toPixels, scale, bounds, opacity); });
    if (!seen) {
        seen_.push_back(drawingOf(tree, index, toPixels, scale, bounds, opacity));
        return {};
    }
    // Drawn alike twice running: kept, in place of those used longest ago when there are enough.
    auto oldest = [](const Kept& a, const Kept& b) { return a.lastFrame < b.lastFrame; };
    while (!kept_.empty() && (kept_.size() >= kMostKept || keptPixels() + bounds.area() > kMostKeptPixels)) {
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), oldest));
    }
    Kept k{drawingOf(tree, index, toPixels, scale, bounds, opacity),
           std::make_unique<Canvas>(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, scale), frame_};
    kept_.push_back(std::move(k));
    ++DrawingCounts::ofThisThread().keptPicturesMade;
    return {kept_.back().picture.get(), true};
}

}  // namespace platform
