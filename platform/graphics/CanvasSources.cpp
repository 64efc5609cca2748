/*
 * Turns paints and images into Cairo sources. Plain colours and gradients of a single colour
 * become solid sources, linear gradients become patterns, and angular ones are assembled as a
 * mesh. The mesh is sized from the current matrix, so that matrix has to be in place before
 * setSource runs. Images become surface patterns whose matrix leads from the destination rectangle
 * to image pixels.
 */
#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <variant>

#include "platform/graphics/CairoPath.hpp"
#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/PaddedImages.hpp"

// Where paint comes from: colours, gradients (Cairo has no conic one) and images as patterns.

namespace platform {

using namespace canvas_detail;

namespace {

// The surface borrows the bitmap's pixels without copying them, so the bitmap must outlive it and
// every pattern made from it.
cairo_surface_t* wrap(const Bitmap& image) {
    // Cairo only reads a source surface, so the shared pixels stay untouched.
    return cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()), CAIRO_FORMAT_ARGB32,
                                               image.pixelWidth(), image.pixelHeight(),
                                               static_cast<int>(image.bytesPerRow()));
}

}  // namespace

// The caller owns the returned pattern. dest must have a width and height other than zero, as both
// are divided by.
cairo_pattern_t* canvas_detail::imagePattern(const Bitmap& image, const Rect& dest, ImageFilter filter, bool fromPaddedCopy) {
    cairo_surface_t* padded = fromPaddedCopy ? PaddedImages::ofThisThread().padded(image) : nullptr;
    // The extra reference on the padded copy lets one destroy below serve both cases; the pattern
    // holds its own reference.
    cairo_surface_t* surface = padded ? cairo_surface_reference(padded) : wrap(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t m;
    // A pattern matrix maps user space to the source, not the reverse. An image 100 pixels wide in
    // a dest at x = 20 with width 50 gets scale 2, so user x = 45 reads pixel position (45 - 20) *
    // 2 = 50.
    cairo_matrix_init_scale(&m, image.pixelWidth() / dest.width(), image.pixelHeight() / dest.height());
    cairo_matrix_translate(&m, -dest.minX(), -dest.minY());
    if (padded) {
        cairo_matrix_t by;
        cairo_matrix_init_translate(&by, PaddedImages::kPadding, PaddedImages::kPadding);
        // Multiplied last, so the shift past the padding is counted in image pixels, after
        // scaling.
        cairo_matrix_multiply(&m, &m, &by);
    }
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, filter == ImageFilter::fast ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Samples past the border repeat the edge pixel, so filtered edges don't fade into
    // transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

void Canvas::setSource(const Paint& paint) {
    cairo_t* cr = impl_->cr;
    if (auto* color = std::get_if<Color>(&paint)) {
        cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha);
        return;
    }
    if (auto* linear = std::get_if<LinearGradientPaint>(&paint)) {
        auto solid = linear->gradient.solidColor();
        if (solid || linear->start == linear->end) {
            // A line without length has no direction, so the gradient's end colour fills
            // everything.
            Color c = solid ? *solid : linear->gradient.colorAt(1);
            cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
            return;
        }
        cairo_pattern_t* p = linearGradientPattern(*linear);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        return;
    }
    const auto& angular = std::get<AngularGradientPaint>(paint);
    if (auto solid = angular.gradient.solidColor()) {
        cairo_set_source_rgba(cr, solid->red, solid->green, solid->blue, solid->alpha);
        return;
    }
    // Cairo has no conic gradient: build it from thin sectors of a mesh, large enough to cover the canvas.
    double reach = 0;
    // The mesh is built in user space, so the canvas is taken back there to find its corner
    // farthest from the centre.
    if (auto inverse = impl_->state().ctm.inverted()) {
        Rect user = Rect(0, 0, impl_->width, impl_->height).applying(*inverse);
        for (Point corner : {Point{user.minX(), user.minY()}, Point{user.maxX(), user.minY()},
                             Point{user.minX(), user.maxY()}, Point{user.maxX(), user.maxY()}}) {
            reach = std::max(reach, std::hypot(corner.x - angular.center.x, corner.y - angular.center.y));
        }
    }
    // The margin keeps the rim beyond that corner, and the radius positive even when reach is 0.
    reach = reach * 1.1 + 1;
    constexpr double kTurn = 2 * std::numbers::pi;
    double a0 = angular.startAngle.radians(), a1 = angular.endAngle.radians();
    double sweep = a1 - a0;
    double direction = sweep < 0 ? -1 : 1;
    // More than a full turn would overlap itself. The last turn before the end angle is kept: 0 to
    // 540 degrees becomes 180 to 540.
    if (std::abs(sweep) > kTurn) {
        a0 = a1 - direction * kTurn;
        sweep = a1 - a0;
    }
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    // One wedge: out along one edge, round the arc, back to the centre. The fourth side has no
    // length. Corners 0 and 1 take c0, 2 and 3 take c1, so colour changes with the angle and not
    // with the distance.
    auto sector = [&](double from, double to, Color c0, Color c1) {
        double cx = angular.center.x, cy = angular.center.y;
        // Handle length for a cubic curve that follows a circular arc of this angle.
        double k = 4.0 / 3.0 * std::tan((to - from) / 4) * reach;
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, cx, cy);
        cairo_mesh_pattern_line_to(mesh, cx + reach * std::cos(from), cy + reach * std::sin(from));
        cairo_mesh_pattern_curve_to(mesh, cx + reach * std::cos(from) - k * std::sin(from),
                                    cy + reach * std::sin(from) + k * std::cos(from),
                                    cx + reach * std::cos(to) + k * std::sin(to), cy + reach * std::sin(to) - k * std::cos(to),
                                    cx + reach * std::cos(to), cy + reach * std::sin(to));
        cairo_mesh_pattern_line_to(mesh, cx, cy);
        Color cs[4] = {c0, c0, c1, c1};
        for (unsigned i = 0; i < 4; ++i) {
            cairo_mesh_pattern_set_corner_color_rgba(mesh, i, cs[i].red, cs[i].green, cs[i].blue, cs[i].alpha);
        }
        cairo_mesh_pattern_end_patch(mesh);
    };
    // At most 3 degrees a sector: a sweep of 100 degrees takes 34. A zero sweep still makes one.
    int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kTurn / 120))));
    for (int i = 0; i < steps; ++i) {
        double t0 = static_cast<double>(i) / steps, t1 = static_cast<double>(i + 1) / steps;
        sector(a0 + sweep * t0, a0 + sweep * t1, angular.gradient.colorAt(t0), angular.gradient.colorAt(t1));
    }
    // The rest of the turn is shared by the end colours. For 0 to 270 degrees the gap is 90: 270
    // to 315 shows the last colour, 315 to 360 the first.
    double gap = direction * kTurn - sweep;
    if (std::abs(gap) > 1e-9) {
        Color last = angular.gradient.colorAt(1), first = angular.gradient.colorAt(0);
        int gapSteps = std::max(1, static_cast<int>(std::ceil(std::abs(gap) / 2 / (kTurn / 120))));
        for (int i = 0; i < gapSteps; ++i) {
            double f0 = static_cast<double>(i) / gapSteps / 2, f1 = static_cast<double>(i + 1) / gapSteps / 2;
            sector(a1 + gap * f0, a1 + gap * f1, last, last);
            sector(a1 + gap * (0.5 + f0), a1 + gap * (0.5 + f1), first, first);
        }
    }
    cairo_set_source(cr, mesh);
    cairo_pattern_destroy(mesh);
}

}  // namespace platform
