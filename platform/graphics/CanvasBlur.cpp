/*
 * Blurs pixels by working directly in the memory of Cairo image surfaces. For a shadow, a layer's
 * alpha is copied into a separate mask and the layer stays as it was; for a backdrop, the current
 * target's pixels are rewritten in place, with a tint mixed in where that is possible. Both routes
 * flush the surface before reading its memory, mark it dirty after writing, and use device offsets
 * to go between device coordinates and a surface's own pixels.
 */
#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/graphics/BoxBlur.hpp"
#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/DrawingCounts.hpp"

// What the canvas hands to the box blur: a layer's alpha for its shadow, and the backdrop under a
// rectangle.

namespace platform {

using namespace canvas_detail;

// Cairo paints the colour into a single pixel, so premultiplying and rounding are Cairo's own. The
// bytes come back in memory order, which on a little-endian machine is blue, green, red, alpha.
std::array<std::uint8_t, 4> canvas_detail::premultipliedPixel(const Color& color) {
    std::array<std::uint32_t, 1> pixel{};
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixel.data()), CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishing completes any pending drawing into `pixel` and ends the surface's use of it, so
    // the bytes can be copied.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), pixel.data(), 4);
    return bytes;
}

// The colour is whatever source `cr` has when this is called. The mask is placed in user space
// while sigma counts mask pixels, so the two agree only while one unit of `cr` is one pixel.
void canvas_detail::paintThroughBlurredAlpha(cairo_t* cr, cairo_surface_t* layer, double sigma, double offsetX,
                                             double offsetY) {
    cairo_surface_flush(layer);
    int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
    int stride = cairo_image_surface_get_stride(layer);
    const std::uint8_t* data = cairo_image_surface_get_data(layer);
    // Only the pixels the layer holds and what the blur carries them to are blurred: the box of
    // pixels with any alpha, grown by the blur's spread and one transparent pixel more (so a draw at
    // a fractional offset filters against transparency at the mask's edge, as beyond it).
    int x0 = w, x1 = 0, y0 = h, y1 = 0;
    // x1 and y1 are exclusive, and the box starts inside out so that the first row with any alpha
    // sets all four sides.
    for (int y = 0; data && y < h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int first = 0;
        while (first < w && (src[first] >> 24) == 0) ++first;
        if (first == w) continue;
        // The backward scan needs no bound, since this row is known to hold a pixel with alpha.
        int last = w;
        while ((src[last - 1] >> 24) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    // With no alpha anywhere the box is still inside out: a layer 100 wide with a margin of 5
    // would ask for a mask -90 wide. Zeroing it leaves just the transparent margin.
    if (x0 >= x1) x0 = x1 = y0 = y1 = 0;
    const int margin = BoxBlur::spread(sigma) + 1;
    const int mw = x1 - x0 + 2 * margin, mh = y1 - y0 + 2 * margin;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    if (data && cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(mask);
        std::uint8_t* m = cairo_image_surface_get_data(mask);
        int ms = cairo_image_surface_get_stride(mask);
        for (int y = y0; y < y1; ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            // A new image surface starts cleared, so only the box is written and the margin around
            // it stays transparent. Rows step by the mask's own stride, which can exceed mw.
            std::uint8_t* dst = m + static_cast<std::ptrdiff_t>(y - y0 + margin) * ms + margin;
            for (int x = x0; x < x1; ++x) dst[x - x0] = static_cast<std::uint8_t>(src[x] >> 24);
        }
        BoxBlur::applyToMask(m, mw, mh, ms, sigma);
        cairo_surface_mark_dirty(mask);
        double dx = 0, dy = 0;
        cairo_surface_get_device_offset(layer, &dx, &dy);
        // Undoes the layer's device offset, then steps back by the margin: with dx = -40, x0 = 12
        // and a margin of 7, the mask's left edge goes to 45 before the shadow's offset.
        cairo_mask_surface(cr, mask, -dx + x0 - margin + offsetX, -dy + y0 - margin + offsetY);
    }
    cairo_surface_destroy(mask);
}

void Canvas::blur(const Rect& rect, double radius, const std::optional<Color>& tint) {
    if (!rect.isFinite() || !std::isfinite(radius) || (tint && !finite(*tint))) {
        refuse();
        return;
    }
    if (!drawable()) return;
    const Rect device = rect.applying(impl_->state().ctm);
    // Held drawing is not in the pixels yet. Either blurHeld does the whole job, tint included, or
    // it is drawn now so that the blur below reads it.
    if (impl_->held) {
        if (blurHeld(device, radius, tint)) return;
        drawHeld();
    }
    cairo_t* cr = impl_->cr;
    // Inside a transparency layer this is the layer's own surface, so only what the layer holds is
    // blurred, not what lies beneath it.
    cairo_surface_t* target = cairo_get_group_target(cr);
    const bool blurs = radius > 0 && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    // The tint goes into the blur's pass when filling it would cover whole pixels inside the clip.
    const bool wholePixels = device.minX() == std::floor(device.minX()) && device.minY() == std::floor(device.minY()) &&
                             device.maxX() == std::floor(device.maxX()) && device.maxY() == std::floor(device.maxY());
    const State& state = impl_->state();
    // The blur's area is rounded outward, so with an edge at 10.5 a fused tint would cover pixel
    // 10 whole where a fill covers half of it. Such cases go to fill() at the end.
    const bool fused = tint && blurs && wholePixels && !state.shadow && state.blend == BlendMode::normal && clipHolds(device);
    if (blurs) {
        ++DrawingCounts::ofThisThread().backdropBlurs;
        cairo_surface_flush(target);
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
        // Rounds outward, then cuts to the target: on a surface 100 wide with no offset, 90.5 to
        // 130 becomes 90 to 100. A rectangle wholly outside ends up empty and is skipped.
        int x0 = std::clamp(static_cast<int>(std::floor(device.minX() + ox)), 0, tw);
        int y0 = std::clamp(static_cast<int>(std::floor(device.minY() + oy)), 0, th);
        int x1 = std::clamp(static_cast<int>(std::ceil(device.maxX() + ox)), 0, tw);
        int y1 = std::clamp(static_cast<int>(std::ceil(device.maxY() + oy)), 0, th);
        if (x1 > x0 && y1 > y0) {
            int stride = cairo_image_surface_get_stride(target);
            std::uint8_t* data = cairo_image_surface_get_data(target) + static_cast<std::ptrdiff_t>(y0) * stride + x0 * 4;
            std::array<std::uint8_t, 4> premultiplied{};
            if (fused) premultiplied = premultipliedPixel(*tint);
            // Points become pixels through the canvas scale alone, not the transform: a radius of
            // 20 at scale 2 gives a sigma of 20 pixels.
            BoxBlur::applyReduced(data, x1 - x0, y1 - y0, stride, radius * impl_->scale / 2, fused ? premultiplied.data() : nullptr);
            // It reads every pixel and sets every pixel.
            if (target == impl_->surface && x1 - x0 == tw && y1 - y0 == th) DrawingCounts::ofThisThread().wholeCanvasPasses += 2;
            cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
        }
    }
    // Also reached when nothing was blurred, so a radius of 0 still tints. It fills the rectangle
    // as given, under the current clip, shadow and blend mode.
    if (tint && !fused) fill(Path::rect(rect), *tint);
}

}  // namespace platform
