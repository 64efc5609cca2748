/*
 * Keeps a short per-thread list of enlarged copies of big images, ordered by last use. padded
 * looks for the image by pixel address and size, and otherwise builds a copy and puts it in front.
 */
#include "platform/graphics/PaddedImages.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

void PaddedImages::SurfaceRelease::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

PaddedImages::PaddedImages() = default;
PaddedImages::~PaddedImages() = default;

PaddedImages& PaddedImages::ofThisThread() {
    thread_local PaddedImages images;
    return images;
}

cairo_surface_t* PaddedImages::padded(const Bitmap& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    // Widened before multiplying so that large sides cannot overflow int. 128 × 128 is padded, 128
    // × 127 is not.
    if (static_cast<long long>(w) * h < kLeastPixels) return nullptr;
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->image.data() == image.data() && it->image.pixelWidth() == w && it->image.pixelHeight() == h) {
            // Moves the hit to the front and keeps the others' order: A, B, C with a hit on C
            // becomes C, A, B.
            std::rotate(kept_.begin(), it, it + 1);
            return kept_.front().surface.get();
        }
    }
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w + 2 * kPadding, h + 2 * kPadding));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(surface.get());
    std::uint8_t* to = cairo_image_surface_get_data(surface.get());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    for (int y = 0; y < h + 2 * kPadding; ++y) {
        // Rows above and below the picture clamp to its first and last: with h = 200, rows 0 to 4
        // read row 0 and rows 203 to 207 read row 199.
        const auto* from = reinterpret_cast<const std::uint32_t*>(image.data() + static_cast<std::size_t>(std::clamp(y - kPadding, 0, h - 1)) * image.bytesPerRow());
        auto* row = reinterpret_cast<std::uint32_t*>(to + static_cast<std::size_t>(y) * stride);
        std::fill(row, row + kPadding, from[0]);
        std::memcpy(row + kPadding, from, static_cast<std::size_t>(w) * 4);
        std::fill(row + kPadding + w, row + w + 2 * kPadding, from[w - 1]);
    }
    cairo_surface_mark_dirty(surface.get());
    // Dropping the least recently used entry destroys its surface, which is why a returned pointer
    // lasts only until the next call.
    if (kept_.size() == kKept) kept_.pop_back();
    kept_.insert(kept_.begin(), Entry{image, std::move(surface)});
    return kept_.front().surface.get();
}

}  // namespace platform
