#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Copies of large pictures with their edge pixels repeated round them. A picture drawn filtered
// repeats its edges beyond itself, so the samples near its edges reach outside it; Pixman then works
// out every sample of the drawing by its general path, several times slower than the one it takes
// when all of them lie inside the picture. Sampled from the padded copy, moved by the padding, the
// same samples lie inside it; drawn pixel for pixel they take the same values, the same bytes.
class PaddedImages {
public:
    static constexpr int kPadding = 4;
    // A frame draws a few large templates (an illustration, a frame for the body).
    static constexpr std::size_t kKept = 4;
    // Below this many pixels a picture is drawn as it is: either path is cheap.
    static constexpr long long kLeastPixels = 128 * 128;

    PaddedImages();
    ~PaddedImages();
    PaddedImages(const PaddedImages&) = delete;
    PaddedImages& operator=(const PaddedImages&) = delete;

    // Cairo objects stay on the thread that made them: each thread keeps its own copies.
    static PaddedImages& ofThisThread();

    // The copy of `image` with `kPadding` pixels of its edges round it (valid until the next call), or
    // null when the picture is small or the copy cannot be made. `image` is held with its copy, so the
    // pixels it names are never another picture's.
    cairo_surface_t* padded(const Bitmap& image);

private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const;
    };
    struct Entry {
        Bitmap image;
        std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    };
    std::vector<Entry> kept_;  // the most recently used first
};

}  // namespace platform
