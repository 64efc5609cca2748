#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/ProjectiveResampler.hpp"

// Content seen through a plane projection: drawn flat, then resampled pixel by pixel.

namespace platform {

using namespace canvas_detail;

namespace {

// The device pixels a projected picture of `bounds` covers within the clip, and the way back from
// them to the picture's plane.
struct Seen {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ProjectiveTransform back;
};

std::optional<Seen> seenPixels(cairo_t* cr, const AffineTransform& ctm, const ProjectiveTransform& projection, const Rect& bounds) {
    const ProjectiveTransform toDevice = projection.concatenating(ctm);
    auto deviceBounds = toDevice.imageBounds(bounds, ProjectiveTransform::kMinimumDrawnW);
    auto back = toDevice.inverted();
    if (!deviceBounds || !back || bounds.standardized().isEmpty()) return std::nullopt;  // nothing in front of the eye, or edge-on
    // Only the pixels the clip lets through are worked out.
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    Seen seen;
    seen.x0 = static_cast<int>(std::floor(std::max(deviceBounds->minX() - 1, cx0)));
    seen.y0 = static_cast<int>(std::floor(std::max(deviceBounds->minY() - 1, cy0)));
    seen.x1 = static_cast<int>(std::ceil(std::min(deviceBounds->maxX() + 1, cx1)));
    seen.y1 = static_cast<int>(std::ceil(std::min(deviceBounds->maxY() + 1, cy1)));
    if (seen.x1 <= seen.x0 || seen.y1 <= seen.y0) return std::nullopt;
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
        nearest = std::min(nearest, std::max(kMinimumW, projection.w(corner)));
    }
    double layerScale = pixelsPerPoint * std::clamp(1 / nearest, 1.0, 2.0);
    constexpr double kMaximumPixels = 16e6;
    double pixels = source.width() * source.height() * layerScale * layerScale;
    if (pixels > kMaximumPixels) layerScale *= std::sqrt(kMaximumPixels / pixels);
    return std::min(layerScale, (kMaxDimension - 1) / std::max(source.width(), source.height()));
}

}  // namespace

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

double Canvas::projectedPictureScale(const ProjectiveTransform& projection, const Rect& bounds) const {
    if (!projection.isFinite() || !bounds.isFinite() || projection.isAffine() || !drawable()) return 0;
    const AffineTransform& ctm = impl_->state().ctm;
    if (!seenPixels(impl_->cr, ctm, projection, bounds)) return 0;
    return flatScale(ctm, projection, bounds.standardized());
}

void Canvas::drawProjectedPicture(const Canvas& flat, const ProjectiveTransform& projection, const Rect& bounds) {
    if (!projection.isFinite() || !bounds.isFinite()) {
        refuse();
        return;
    }
    if (!drawable() || projection.isAffine() || !flat.impl_) return;
    cairo_t* cr = impl_->cr;
    const auto seen = seenPixels(cr, impl_->state().ctm, projection, bounds);
    if (!seen) return;
    const int x0 = seen->x0, y0 = seen->y0, x1 = seen->x1, y1 = seen->y1;
    ++DrawingCounts::ofThisThread().projections;
    const Rect source = bounds.standardized();
    const double layerScale = flat.scale();
    flat.drawHeld();
    cairo_surface_flush(flat.impl_->surface);
    // Each device pixel taken back to the picture's plane and sampled there.
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    if (cairo_surface_status(shown) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(shown);
        PixelPlane picture{flat.impl_->data, flat.pixelWidth(), flat.pixelHeight(), cairo_image_surface_get_stride(flat.impl_->surface)};
        PixelPlane target{cairo_image_surface_get_data(shown), x1 - x0, y1 - y0, cairo_image_surface_get_stride(shown)};
        AffineTransform intoLayer =
            AffineTransform::translation(-source.minX(), -source.minY()).concatenating(AffineTransform::scale(layerScale, layerScale));
        resampleProjected(picture, intoLayer, seen->back.translatedBy(x0, y0), projection, ProjectiveTransform::kMinimumDrawnW, target);
        cairo_surface_mark_dirty(shown);
        withEffects(Rect(x0, y0, x1 - x0, y1 - y0), [&] {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, shown, x0, y0);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_fill(cr);
            cairo_restore(cr);
        });
    }
    cairo_surface_destroy(shown);
}

}  // namespace platform
