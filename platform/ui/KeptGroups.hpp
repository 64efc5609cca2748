#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DamageRegion.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

class DisplayListTree;

// Large groups, and drawings that cost more to draw than to composite, kept as pictures from one
// frame to the next, as a compositor keeps a layer's backing store: a group or drawing drawn again
// exactly as before (the same items, on the same pixels) is composited from its picture instead of
// being drawn. One is kept the second frame running that it is drawn alike, so one that changes
// every frame (an animation) costs only the comparison of its items. At most kMostKept pictures of
// kMostKeptPixels in all are kept; the one used longest ago makes way.
class KeptGroups {
public:
    // The picture to composite a group from: none (draw it as usual), or one that is `fresh` (the
    // caller draws the group into it first: its pixel (0, 0) is `bounds`' top-left).
    struct Use {
        Canvas* picture = nullptr;
        bool fresh = false;
    };

    // Starts a frame: groups seen in the frame before may be kept in this one; pictures not used in
    // the frame before are let go.
    void beginFrame();
    // The item at `index` (a group with all it holds, or a leaf; no custom drawing in it), drawn
    // through `toPixels` on a canvas of `scale` over `bounds` with `opacity` (what a leaf is drawn
    // with; 1 for a group, whose own opacity applies when it is composited).
    Use use(const DisplayListTree& tree, std::size_t index, const AffineTransform& toPixels, double scale, const PixelRect& bounds,
            double opacity = 1);
    std::size_t keptCount() const { return kept_.size(); }
    long long keptPixels() const;

    static constexpr std::size_t kMostKept = 16;
    static constexpr long long kMostKeptPixels = 12'000'000;  // four phone screens at three pixels a point

private:
    struct Drawing {
        std::vector<DisplayItem> items;
        AffineTransform toPixels;
        double scale = 1;
        PixelRect bounds;
        double opacity = 1;
        bool sameAs(const DisplayListTree& tree, std::size_t index, const AffineTransform& toPixels, double scale,
                    const PixelRect& bounds, double opacity) const;
    };
    struct Kept {
        Drawing drawing;
        std::unique_ptr<Canvas> picture;
        std::uint64_t lastFrame = 0;
    };
    static Drawing drawingOf(const DisplayListTree& tree, std::size_t index, const AffineTransform& toPixels, double scale,
                             const PixelRect& bounds, double opacity);

    std::vector<Kept> kept_;
    std::vector<Drawing> seenBefore_, seen_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
