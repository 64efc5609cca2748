#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/BlendMode.hpp"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

// A template image's mask as the target's pixels see it, kept once the same image is drawn at the same
// place a second time: a still picture over a changing backdrop then costs a plain mask a frame
// instead of a filtered one, and one that moves (a card sliding in) costs what it did. The mask is
// sampled in the target's own pixel coordinates with the same transform, over the whole pixels the
// image's rectangle touches, so its values are those the filtered drawing takes; the clip to the
// rectangle is left to the drawing, which applies it to either mask alike.
class KeptTemplateMasks {
public:
    // Everything the mask's values depend on.
    struct Key {
        const std::uint8_t* pixels;
        int width, height;
        ImageFilter filter;
        std::array<double, 6> transform;  // user space → the target's pixels, as Cairo's matrix
        std::array<double, 4> dest;       // the image's rectangle in user space: x, y, width, height
        std::array<double, 2> deviceOffset;
        int right, bottom;  // in the target's pixels, where the mask ends
        bool operator==(const Key&) const = default;
    };

    // A frame draws a few templates (icons, an illustration): the last few asked for are remembered,
    // and the masks of the last few drawn twice are kept.
    static constexpr std::size_t kAsked = 16;
    static constexpr std::size_t kKept = 4;

    KeptTemplateMasks();
    ~KeptTemplateMasks();
    KeptTemplateMasks(const KeptTemplateMasks&) = delete;
    KeptTemplateMasks& operator=(const KeptTemplateMasks&) = delete;

    // Cairo objects stay on the thread that made them: each thread keeps its own masks.
    static KeptTemplateMasks& ofThisThread();

    // The A8 mask for `key` (valid until the next call), made by masking with `pattern` (the image
    // filtered into `key.dest`) when `key` was asked for lately and is not kept; null the first time
    // (the caller draws the filtered mask itself) or when it cannot be made. `image` is held with a
    // kept mask, so the pixels its key names are never another image's.
    cairo_surface_t* mask(const Key& key, const Bitmap& image, cairo_pattern_t* pattern);

    // The kept mask of `key` painted in `rgba` over the target's pixels `box` (x0, y0, x1, y1), as
    // masking with it over the target paints it: what is painted over the target's pixels, kept to be
    // composited over them (valid until the next call). Null when the mask is not kept or the
    // picture cannot be made.
    cairo_surface_t* tinted(const Key& key, const std::array<double, 4>& rgba, const std::array<int, 4>& box);

private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const;
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
    struct Entry {
        Key key;
        Bitmap image;  // holds the pixels the key names
        Surface surface;
        Surface tinted;  // the mask painted, with its colour and pixels
        std::array<double, 4> rgba{};
        std::array<int, 4> box{};
    };
    static Surface make(const Key& key, cairo_pattern_t* pattern);
    static Surface paint(const Entry& entry, const std::array<double, 4>& rgba, const std::array<int, 4>& box);

    std::vector<Entry> kept_;  // the most recently used first
    std::vector<Key> asked_;   // their pixels may have gone: they only decide what to keep
};

}  // namespace platform
