#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/ProjectiveResampler.hpp"

// Content seen through a plane projection: drawn flat, then resampled pixel by pixel.

namespace platform {

using namespace canvas_detail;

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
    const AffineTransform& ctm = impl_->state().ctm;
    const ProjectiveTransform toDevice = projection.concatenating(ctm);
    constexpr double kMinimumW = ProjectiveTransform::kMinimumDrawnW;
    auto deviceBounds = toDevice.imageBounds(bounds, kMinimumW);
    auto back = toDevice.inverted();
    Rect source = bounds.standardized();
    if (!deviceBounds || !back || source.isEmpty()) return;  // nothing in front of the eye, or edge-on
    // Only the pixels the clip lets through are worked out.
    cairo_t* cr = impl_->cr;
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    int x0 = static_cast<int>(std::floor(std::max(deviceBounds->minX() - 1, cx0)));
    int y0 = static_cast<int>(std::floor(std::max(deviceBounds->minY() - 1, cy0)));
    int x1 = static_cast<int>(std::ceil(std::min(deviceBounds->maxX() + 1, cx1)));
    int y1 = static_cast<int>(std::ceil(std::min(deviceBounds->maxY() + 1, cy1)));
    if (x1 <= x0 || y1 <= y0) return;
    ++DrawingCounts::ofThisThread().projections;
    // The flat picture at the device's resolution, finer (up to twice) where the projection magnifies.
    const double pixelsPerPoint = std::max(std::hypot(ctm.a, ctm.b), std::hypot(ctm.c, ctm.d));
    double nearest = INFINITY;
    for (Point corner : {Point{source.minX(), source.minY()}, Point{source.maxX(), source.minY()},
                         Point{source.minX(), source.maxY()}, Point{source.maxX(), source.maxY()}}) {
        nearest = std::min(nearest, std::max(kMinimumW, projection.w(corner)));
    }
    double layerScale = pixelsPerPoint * std::clamp(1 / nearest, 1.0, 2.0);
    constexpr double kMaximumPixels = 16e6;
    double pixels = source.width() * source.height() * layerScale * layerScale;
    if (pixels > kMaximumPixels) layerScale *= std::sqrt(kMaximumPixels / pixels);
    layerScale = std::min(layerScale, (kMaxDimension - 1) / std::max(source.width(), source.height()));
    int layerWidth = static_cast<int>(std::ceil(source.width() * layerScale));
    int layerHeight = static_cast<int>(std::ceil(source.height() * layerScale));
    if (layerWidth <= 0 || layerHeight <= 0) return;
    Canvas layer(layerWidth, layerHeight, layerScale);
    layer.translate(-source.minX(), -source.minY());
    content(layer);
    layer.drawHeld();
    cairo_surface_flush(layer.impl_->surface);
    // Each device pixel taken back to the picture's plane and sampled there.
    cairo_surface_t* seen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    if (cairo_surface_status(seen) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(seen);
        PixelPlane picture{layer.impl_->data, layerWidth, layerHeight, layerWidth * 4};
        PixelPlane target{cairo_image_surface_get_data(seen), x1 - x0, y1 - y0, cairo_image_surface_get_stride(seen)};
        AffineTransform intoLayer =
            AffineTransform::translation(-source.minX(), -source.minY()).concatenating(AffineTransform::scale(layerScale, layerScale));
        resampleProjected(picture, intoLayer, back->translatedBy(x0, y0), projection, kMinimumW, target);
        cairo_surface_mark_dirty(seen);
        withEffects(Rect(x0, y0, x1 - x0, y1 - y0), [&] {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, seen, x0, y0);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_fill(cr);
            cairo_restore(cr);
        });
    }
    cairo_surface_destroy(seen);
}

}  // namespace platform
