/*
 * Renders flat content through a perspective transform. The content is drawn into a canvas of its
 * own at a scale chosen from the projection, the device pixels it can reach are worked out, and
 * each of those is mapped back to the flat picture and sampled there. The result is either painted
 * at once or kept in a ProjectedPixels and painted by a later call. Both ways end in drawShown,
 * which places finished device pixels under the current clip and shadow. Only projections that are
 * not affine are resampled; drawProjected sends affine ones through the ordinary matrix.
 */
#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/PixelRect.hpp"
#include "platform/graphics/ProjectiveResampler.hpp"

// Content seen through a plane projection: drawn flat, then resampled pixel by pixel.

namespace platform {

using namespace canvas_detail;

namespace {

// The device pixels a projected picture of `bounds` covers within the clip, and the way back from
// them to the picture's plane.
struct Seen {
    // In device pixels, whatever the current matrix is; x0 and y0 are also where the resampled
    // image is placed.
    PixelRect pixels;
    ProjectiveTransform back;
};

// With clip, only what can be painted now is worked out. With canvas, the pixels are to be kept,
// and the clip in force when they are drawn may differ from the present one.
enum class Within { clip, canvas };

// Applies the projection first and the current matrix second, then intersects the image of the
// bounds with the clip or the canvas. An empty result means there is nothing to resample.
std::optional<Seen> seenPixels(cairo_t* cr, const AffineTransform& ctm, const ProjectiveTransform& projection, const Rect& bounds,
                               Within within) {
    const ProjectiveTransform toDevice = projection.concatenating(ctm);
    auto deviceBounds = toDevice.imageBounds(bounds, ProjectiveTransform::kMinimumDrawnW);
    auto back = toDevice.inverted();
    if (!deviceBounds || !back || bounds.standardized().isEmpty()) return std::nullopt;  // nothing in front of the eye, or edge-on
    // Only the pixels the clip lets through (or the canvas holds) are worked out.
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    // Clip extents come back in user space, so the identity matrix makes them device pixels, the
    // unit of deviceBounds.
    cairo_identity_matrix(cr);
    if (within == Within::clip) {
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    } else {
        // Lifts the clip only until the restore below, so the caller's clip is unchanged.
        cairo_reset_clip(cr);
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    }
    cairo_restore(cr);
    Seen seen;
    // One pixel of margin on each side leaves room for soft edges: device bounds from 10.4 to 20.2
    // give floor(9.4) = 9 to ceil(21.2) = 22, unless the clip ends sooner.
    seen.pixels = {static_cast<int>(std::floor(std::max(deviceBounds->minX() - 1, cx0))),
                   static_cast<int>(std::floor(std::max(deviceBounds->minY() - 1, cy0))),
                   static_cast<int>(std::ceil(std::min(deviceBounds->maxX() + 1, cx1))),
                   static_cast<int>(std::ceil(std::min(deviceBounds->maxY() + 1, cy1)))};
    if (seen.pixels.isEmpty()) return std::nullopt;
    seen.back = *back;
    return seen;
}

// The flat picture at the device's resolution, finer (up to twice) where the projection magnifies.
double flatScale(const AffineTransform& ctm, const ProjectiveTransform& projection, const Rect& source) {
    constexpr double kMinimumW = ProjectiveTransform::kMinimumDrawnW;
    const double pixelsPerPoint = std::max(std::hypot(ctm.a, ctm.b), std::hypot(ctm.c, ctm.d));
    double nearest = INFINITY;
    for (Point corner : {Point{source.minX(), source.minY()}, Point{source.maxX(), source.minY()},
                         Point{source.minX(), source.maxY()}, Point{source.maxX(), source.maxY()}}) {
        // The smallest w is where the plane comes nearest and is magnified most. The floor keeps
        // corners at or behind the eye from giving a zero or negative divisor.
        nearest = std::min(nearest, std::max(kMinimumW, projection.w(corner)));
    }
    // A nearest w of 0.4 asks for 2.5 times the resolution and gets 2; a w of 4 would ask for a
    // quarter and still gets 1, so receding content keeps the device's resolution.
    double layerScale = pixelsPerPoint * std::clamp(1 / nearest, 1.0, 2.0);
    constexpr double kMaximumPixels = 16e6;
    double pixels = source.width() * source.height() * layerScale * layerScale;
    // The scale counts in both directions, hence the root: 64 million pixels are four times the
    // limit, so the scale is halved.
    if (pixels > kMaximumPixels) layerScale *= std::sqrt(kMaximumPixels / pixels);
    // The layer's size is rounded up from this scale, so one pixel is held back to stay within
    // kMaxDimension.
    return std::min(layerScale, (kMaxDimension - 1) / std::max(source.width(), source.height()));
}

// The flat picture (its top-left pixel at the top-left of `bounds`, `layerScale` pixels a point)
// seen through `projection` over the device pixels `seen`, into `target` (as large as they are).
void resampleSeen(const PixelPlane& picture, double layerScale, const ProjectiveTransform& projection, const Rect& bounds,
                  const Seen& seen, const PixelPlane& target, Resampling resampling = Resampling::atRest) {
    // Must be the same standardized rectangle the flat picture was drawn from, or the samples are
    // shifted. With a source starting at x = 10 and a scale of 2, the point x = 15 falls on layer
    // position 10.
    const Rect source = bounds.standardized();
    AffineTransform intoLayer =
        AffineTransform::translation(-source.minX(), -source.minY()).concatenating(AffineTransform::scale(layerScale, layerScale));
    // Each device pixel taken back to the picture's plane and sampled there.
    resampleProjected(picture, intoLayer, seen.back.translatedBy(seen.pixels.x0, seen.pixels.y0), projection,
                      ProjectiveTransform::kMinimumDrawnW, target, resampling);
}

}  // namespace

// Runs content at most once, and not at all when nothing of the projection would be seen. For an
// affine projection content gets this canvas itself; otherwise it gets a temporary layer with the
// same user coordinates.
void Canvas::drawProjected(const std::function<void(Canvas&)>& content, const ProjectiveTransform& projection,
                           const Rect& bounds) {
    if (!projection.isFinite() || !bounds.isFinite()) {
        refuse();
        return;
    }
    if (!drawable()) return;
    drawHeld();
    if (projection.isAffine()) {
        save();
        concatenate(projection.affine());
        content(*this);
        restore();
        return;
    }
    const double layerScale = projectedPictureScale(projection, bounds);
    // Zero means nothing is visible; the negated test stops a NaN scale as well.
    if (!(layerScale > 0)) return;
    const Rect source = bounds.standardized();
    int layerWidth = static_cast<int>(std::ceil(source.width() * layerScale));
    int layerHeight = static_cast<int>(std::ceil(source.height() * layerScale));
    if (layerWidth <= 0 || layerHeight <= 0) {
        ++DrawingCounts::ofThisThread().projections;
        return;
    }
    Canvas layer(layerWidth, layerHeight, layerScale);
    layer.translate(-source.minX(), -source.minY());
    content(layer);
    drawProjectedPicture(layer, projection, bounds);
}

// Gives the scale at which to draw a flat picture for drawProjectedPicture, or 0 when it need not
// be drawn. It depends on the current matrix and clip, so ask with the state the picture will be
// drawn in.
double Canvas::projectedPictureScale(const ProjectiveTransform& projection, const Rect& bounds) const {
    if (!projection.isFinite() || !bounds.isFinite() || projection.isAffine() || !drawable()) return 0;
    const AffineTransform& ctm = impl_->state().ctm;
    if (!seenPixels(impl_->cr, ctm, projection, bounds, Within::clip)) return 0;
    return flatScale(ctm, projection, bounds.standardized());
}

// The flat picture must have its top-left pixel at the top-left of the standardized bounds; its
// own scale says how to sample it, so it need not be the one projectedPictureScale would give.
void Canvas::drawProjectedPicture(const Canvas& flat, const ProjectiveTransform& projection, const Rect& bounds) {
    if (!projection.isFinite() || !bounds.isFinite()) {
        refuse();
        return;
    }
    if (!drawable() || projection.isAffine() || !flat.impl_) return;
    cairo_t* cr = impl_->cr;
    const auto seen = seenPixels(cr, impl_->state().ctm, projection, bounds, Within::clip);
    if (!seen) return;
    ++DrawingCounts::ofThisThread().projections;
    const int width = seen->pixels.width(), height = seen->pixels.height();
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(shown) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(shown);
        resampleSeen(flat.pixelPlane(), flat.scale(), projection, bounds, *seen,
                     PixelPlane{cairo_image_surface_get_data(shown), width, height, cairo_image_surface_get_stride(shown)});
        // The resampler wrote straight into the surface's memory, so Cairo has to be told before
        // it uses the surface as a source.
        cairo_surface_mark_dirty(shown);
        drawShown(shown, seen->pixels.x0, seen->pixels.y0);
    }
    cairo_surface_destroy(shown);
}

ProjectiveTransform Canvas::projectionToPixels(const ProjectiveTransform& projection) const {
    return projection.concatenating(impl_ ? impl_->state().ctm : AffineTransform::identity());
}

// Resamples into projected without touching this canvas's pixels. The clip is ignored, so the
// result can be drawn under another one; when nothing is seen, projected is emptied rather than
// left with old pixels.
void Canvas::projectPicture(const Canvas& flat, const ProjectiveTransform& projection, const Rect& bounds,
                            ProjectedPixels& projected, Resampling resampling) const {
    const auto seen = projection.isFinite() && bounds.isFinite() && drawable() && !projection.isAffine() && flat.impl_
                          ? seenPixels(impl_->cr, impl_->state().ctm, projection, bounds, Within::canvas)
                          : std::nullopt;
    if (!seen) {
        projected = {};
        return;
    }
    ++DrawingCounts::ofThisThread().projections;
    const int width = seen->pixels.width(), height = seen->pixels.height();
    // The pixels of the projection before, when they have the size: every one is written again.
    if (!projected.pixels || projected.pixels->pixelWidth() != width || projected.pixels->pixelHeight() != height) {
        // The old canvas points into projected.memory, so it goes before that memory can be
        // replaced.
        projected.pixels.reset();
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (projected.capacity < bytes) {
            // Room for at least the flat picture's size, so a projection that grows from small up
            // to that size needs no further allocation. Four bytes a pixel.
            const std::size_t room = std::max(bytes, static_cast<std::size_t>(flat.pixelWidth()) * static_cast<std::size_t>(flat.pixelHeight()) * 4);
            projected.memory.reset(new std::uint8_t[room]);  // every pixel is written before it is read
            projected.capacity = room;
        }
        projected.pixels.reset(new Canvas(projected.memory.get(), width, height, 1.0));
    }
    if (!projected.pixels->impl_) {
        projected = {};
        return;
    }
    resampleSeen(flat.pixelPlane(), flat.scale(), projection, bounds, *seen, projected.pixels->pixelPlane(), resampling);
    cairo_surface_mark_dirty(projected.pixels->impl_->surface);
    projected.x = seen->pixels.x0;
    projected.y = seen->pixels.y0;
    // Records the full mapping these pixels were made with, beside the position that fixes them on
    // the device.
    projected.toPixels = projectionToPixels(projection);
    projected.resampling = resampling;
}

// The pixels go back to the device position they were made for; a matrix changed since then does
// not move them.
void Canvas::drawProjectedPixels(const ProjectedPixels& projected) {
    if (!drawable() || !projected.pixels || !projected.pixels->impl_) return;
    drawHeld();
    cairo_surface_flush(projected.pixels->impl_->surface);
    drawShown(projected.pixels->impl_->surface, projected.x, projected.y);
}

// The plane borrows the canvas's memory, so it is valid only while the canvas lives. Pending
// drawing is finished and flushed first, since the reader bypasses Cairo. Requires impl_.
PixelPlane Canvas::pixelPlane() const {
    drawHeld();
    cairo_surface_flush(impl_->surface);
    return PixelPlane{impl_->data, pixelWidth(), pixelHeight(), cairo_image_surface_get_stride(impl_->surface)};
}

// The surface already holds device pixels, so the matrix is set to identity and each lands on
// exactly one pixel. The same rectangle limits the shadow's layer.
void Canvas::drawShown(cairo_surface_t* shown, int x0, int y0) {
    cairo_t* cr = impl_->cr;
    const int width = cairo_image_surface_get_width(shown), height = cairo_image_surface_get_height(shown);
    withEffects(Rect(x0, y0, width, height), [&] {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, shown, x0, y0);
        cairo_rectangle(cr, x0, y0, width, height);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

}  // namespace platform
