#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PixelRect.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

class DisplayListTree;

// Large groups kept as pictures from one frame to the next, as a compositor keeps a layer's backing
// store: a group drawn again exactly as before (the same items, on the same pixels) is composited from
// its picture instead of being drawn. A group is kept the second frame running that it is drawn
// alike, so one that changes every frame (an animation) costs only the comparison of its items.
class OVRIX_API KeptGroups {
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
    // The group at `push` (with all it holds; no custom drawing in it), drawn through `toPixels` on a
    // canvas of `scale` over `bounds`.
    Use use(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels, double scale, const PixelRect& bounds);
    std::size_t keptCount() const { return kept_.size(); }
    // Lets go of a fresh picture whose drawing did not finish (it ran out): never composited as drawn.
    void forget(const Canvas* picture);
    // Lets go of every picture and of what was seen (the groups' view left the screen).
    void clear();

    static constexpr std::size_t kMostKept = 4;

private:
    struct Drawing {
        std::vector<DisplayItem> items;
        AffineTransform toPixels;
        double scale = 1;
        PixelRect bounds;
        bool sameAs(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels, double scale,
                    const PixelRect& bounds) const;
    };
    struct Kept {
        Drawing drawing;
        std::unique_ptr<Canvas> picture;
        std::uint64_t lastFrame = 0;
    };
    static Drawing drawingOf(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels, double scale,
                             const PixelRect& bounds);

    std::vector<Kept> kept_;
    std::vector<Drawing> seenBefore_, seen_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
