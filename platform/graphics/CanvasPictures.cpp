#include <cairo.h>

#include <cmath>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/CanvasImpl.hpp"

// Another canvas's pixels composited under any affine mapping: a picture kept while it moves.

namespace platform {

using namespace canvas_detail;

void Canvas::drawPicture(const Canvas& picture, const AffineTransform& pictureToPixels, double opacity, BlendMode mode) {
    if (std::isnan(opacity) || !pictureToPixels.isFinite()) {
        refuse();
        return;
    }
    if (!drawable() || !picture.impl_ || opacity <= 0 || !pictureToPixels.isInvertible()) return;
    if (mode == BlendMode::normal) {
        drawHeldBeneath(Rect(0, 0, picture.pixelWidth(), picture.pixelHeight()).applying(pictureToPixels));
    } else {
        drawHeld();
    }
    picture.drawHeld();
    cairo_t* cr = impl_->cr;
    cairo_surface_flush(picture.impl_->surface);
    cairo_save(cr);
    const cairo_matrix_t m = toCairo(pictureToPixels);
    cairo_set_matrix(cr, &m);
    cairo_set_operator(cr, cairoOperator(mode));
    cairo_set_source_surface(cr, picture.impl_->surface, 0, 0);
    // Cairo's good filter is bilinear down to three quarters and a box filter below: a picture
    // shrunk to a tenth still averages what it covers.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, picture.pixelWidth(), picture.pixelHeight());
    if (opacity >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

}  // namespace platform
