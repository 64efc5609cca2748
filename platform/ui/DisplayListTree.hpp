#pragma once
#include <cstddef>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/PixelRect.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

// A display list seen as the tree its pushes and pops make: for every push the index of its pop,
// and where an item, with everything it holds, can change pixels.
class DisplayListTree {
public:
    using Kind = DisplayItem::Kind;

    // Where items are drawn: points of the list → pixels, and the pixels drawing may reach.
    struct Context {
        AffineTransform toPixels;
        PixelRect clip;
    };

    explicit DisplayListTree(const std::vector<DisplayItem>& items);

    static bool isPush(Kind kind);
    // Operators that change the destination where the layer is transparent: they reach the whole clip.
    static bool isUnbounded(BlendMode mode);

    const std::vector<DisplayItem>& items() const { return items_; }
    const DisplayItem& operator[](std::size_t i) const { return items_[i]; }
    // The pop closing the push at `i` (the end of the list when it has none); `i` itself otherwise.
    std::size_t end(std::size_t i) const { return ends_[i]; }
    // The item after the subtree starting at `i`.
    std::size_t next(std::size_t i) const { return isPush(items_[i].kind) ? ends_[i] + 1 : i + 1; }
    // The items of one level between `from` and `to`, each standing for its subtree.
    std::vector<std::size_t> children(std::size_t from, std::size_t to) const;
    // The fill the item at `i` is, perhaps inside transforms that hold only it; `toOutside` takes
    // their transforms on. None for anything else.
    const DisplayItem* fillIn(std::size_t i, AffineTransform& toOutside) const;
    // A `custom` item that cannot tell what it draws or reads its backdrop (drawing the list does not
    // show), or groups that do not nest (a missing pop, a stray mask marker).
    bool drawsUnknown() const { return hasCustom_ || !wellFormed_; }
    bool isWellFormed() const { return wellFormed_; }

    // Where the item at `i` (with everything it holds) can change pixels. Leaves are widened for
    // antialiasing, strokes by their reach, texts by half their point size; `scale` is the canvas's
    // (shadow radii and offsets are in its points).
    PixelRect extent(std::size_t i, const Context& context, double scale) const;
    // The same for what the push at `i` holds, without the push's own effect (a shadow's reach).
    PixelRect childrenExtent(std::size_t i, const Context& context, double scale) const;
    // The extents of what the push at `i` holds, looked for through transforms and clips: one for
    // each leaf or group below them. False past `limit` pieces, or where a piece may not be cut apart.
    bool childrenPieces(std::size_t i, const Context& context, double scale, std::size_t limit, std::vector<PixelRect>& out) const;
    // The context inside a clip to `path`.
    static Context clipped(const Context& context, const Path& path);

private:
    const std::vector<DisplayItem>& items_;
    std::vector<std::size_t> ends_;
    bool hasCustom_ = false;
    bool wellFormed_ = true;
};

}  // namespace platform
