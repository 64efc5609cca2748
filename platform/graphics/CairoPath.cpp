/*
 * Translates path, stroke and gradient values into calls on a Cairo context or into a Cairo
 * pattern. Nothing is drawn here: geometry joins whatever path the context already holds, so a
 * caller begins a new path first and fills, strokes or clips afterwards.
 */
#include "platform/graphics/CairoPath.hpp"

#include <cairo.h>

#include <algorithm>

namespace platform {

void appendToCairo(cairo_t* cr, const Path& path) {
    for (const auto& e : path.elements()) {
        switch (e.kind) {
            case Path::ElementKind::move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
            case Path::ElementKind::line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
            case Path::ElementKind::quadCurve: {
                double x0, y0;
                // Cairo has only cubic curves, so the quadratic becomes a cubic whose controls lie
                // two thirds of the way from each end to c. With x0 = 0, c.x = 3 and p.x = 6 they
                // fall at x = 2 and x = 4.
                cairo_get_current_point(cr, &x0, &y0);
                const Point& c = e.points[0];
                const Point& p = e.points[1];
                cairo_curve_to(cr, x0 + 2.0 / 3.0 * (c.x - x0), y0 + 2.0 / 3.0 * (c.y - y0), p.x + 2.0 / 3.0 * (c.x - p.x),
                               p.y + 2.0 / 3.0 * (c.y - p.y), p.x, p.y);
                break;
            }
            case Path::ElementKind::cubicCurve:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Path::ElementKind::close: cairo_close_path(cr); break;
        }
    }
}

void applyStrokeStyle(cairo_t* cr, const StrokeStyle& style) {
    cairo_set_line_width(cr, style.lineWidth);
    cairo_set_line_cap(cr, style.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : style.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.lineJoin == LineJoin::round    ? CAIRO_LINE_JOIN_ROUND
                            : style.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
    // A miter ratio is at least 1, so a smaller limit such as 0.5 is raised to 1.
    cairo_set_miter_limit(cr, std::max(1.0, style.miterLimit));
    // An empty dash passes a count of 0, which makes Cairo draw a solid line.
    cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()), style.dashPhase);
}

cairo_pattern_t* linearGradientPattern(const LinearGradientPaint& paint) {
    cairo_pattern_t* p = cairo_pattern_create_linear(paint.start.x, paint.start.y, paint.end.x, paint.end.y);
    for (const auto& s : paint.gradient.stops()) {
        // Stops that share a location keep the order they are added in, which gives a hard colour
        // edge.
        cairo_pattern_add_color_stop_rgba(p, s.location, s.color.red, s.color.green, s.color.blue, s.color.alpha);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
}

}  // namespace platform
