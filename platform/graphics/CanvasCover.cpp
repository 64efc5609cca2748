#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/graphics/BlockMeans.hpp"
#include "platform/graphics/BoxBlur.hpp"
#include "platform/graphics/CairoPath.hpp"
#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/PictureScaling.hpp"

// What the canvas holds back: an opaque picture over all of it (the camera's picture under a
// screen) and the fills of a colour over all of it that follow (a dimming), drawn only when
// something needs the pixels. A blur of the whole canvas (a material over the screen) works them out
// at its reduced size from the picture's own pixels: what the material hides is never drawn.

namespace platform {

using namespace canvas_detail;

std::optional<Rect> canvas_detail::deviceRectangle(const Path& path, const AffineTransform& ctm) {
    if (ctm.b != 0 || ctm.c != 0) return std::nullopt;
    const auto& e = path.elements();
    if (e.size() != 5 || e[0].kind != Path::ElementKind::move || e[1].kind != Path::ElementKind::line ||
        e[2].kind != Path::ElementKind::line || e[3].kind != Path::ElementKind::line || e[4].kind != Path::ElementKind::close) {
        return std::nullopt;
    }
    const Point a = e[0].points[0], b = e[1].points[0], c = e[2].points[0], d = e[3].points[0];
    const bool acrossFirst = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
    const bool downFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
    if (!acrossFirst && !downFirst) return std::nullopt;
    return Rect(std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)).applying(ctm);
}

void Canvas::setHoldsCovers(bool holds) {
    if (!holds) drawHeld();
    impl_->holdsCovers = holds;
}

bool Canvas::holdCover(const Bitmap& image, const Rect& dest, ImageFilter filter) {
    Impl& impl = *impl_;
    const State& state = impl.state();
    const AffineTransform& ctm = state.ctm;
    if (!impl.holdsCovers || state.shadow || state.blend != BlendMode::normal || !impl.layers.empty() ||
        cairo_get_group_target(impl.cr) != impl.surface || ctm.b != 0 || ctm.c != 0 || !(ctm.a > 0) || !(ctm.d > 0)) {
        return false;
    }
    const Rect canvas(0, 0, impl.width, impl.height);
    if (!holdsCanvas(dest.applying(ctm), impl.width, impl.height) || !image.isOpaque() || !clipHolds(canvas)) return false;
    impl.held = HeldCover{image, dest, filter, ctm, {}};  // what was held before does not show
    return true;
}

bool Canvas::holdFill(const Path& path, const Paint& paint, FillRule rule) {
    Impl& impl = *impl_;
    const State& state = impl.state();
    const auto* color = std::get_if<Color>(&paint);
    if (!impl.held || !color || state.shadow || state.blend != BlendMode::normal || !impl.layers.empty() ||
        cairo_get_group_target(impl.cr) != impl.surface) {
        return false;
    }
    const auto device = deviceRectangle(path, state.ctm);
    if (!device || !holdsCanvas(*device, impl.width, impl.height) || !clipHolds(Rect(0, 0, impl.width, impl.height))) return false;
    if (color->isOpaque()) {
        impl.held.reset();  // painted over: the fill is drawn as it is
        return false;
    }
    impl.held->fills.push_back({path, *color, rule, state.ctm});
    return true;
}

bool Canvas::blurHeld(const Rect& device, double radius, const std::optional<Color>& tint) {
    Impl& impl = *impl_;
    const State& state = impl.state();
    const double sigma = radius * impl.scale / 2;
    const int factor = BoxBlur::reduction(sigma);
    // The whole canvas on whole pixels, with the tint (if any) in the blur's own pass, as the plain
    // blur would lay it.
    if (factor < 2 || device.minX() != 0 || device.minY() != 0 || device.maxX() != impl.width || device.maxY() != impl.height ||
        !impl.layers.empty() || cairo_get_group_target(impl.cr) != impl.surface) {
        return false;
    }
    if (tint && (state.shadow || state.blend != BlendMode::normal || !clipHolds(device))) return false;
    const HeldCover held = std::move(*impl.held);
    impl.held.reset();
    // A pixel's centre taken back to user space, then into the picture as its pattern maps it.
    const AffineTransform& m = held.ctm;
    const double sx = held.image.pixelWidth() / held.dest.width(), sy = held.image.pixelHeight() / held.dest.height();
    const PictureSampling sampling{sx / m.a, (-m.tx / m.a - held.dest.minX()) * sx, sy / m.d, (-m.ty / m.d - held.dest.minY()) * sy,
                                   held.filter};
    // The fills over the picture's pixels before the means are taken, as over the canvas's pixels.
    std::vector<std::array<std::uint8_t, 4>> laid;
    for (const HeldCover::Fill& fill : held.fills) laid.push_back(premultipliedPixel(fill.color));
    std::vector<std::uint8_t> reduced = BlockMeans::ofPicture(held.image, sampling, factor, impl.width, impl.height, laid);
    std::array<std::uint8_t, 4> laidTint{};
    if (tint) laidTint = premultipliedPixel(*tint);
    cairo_surface_flush(impl.surface);
    BoxBlur::blurReducedInto(reduced.data(), factor, impl.data, impl.width, impl.height, impl.width * 4, sigma,
                             tint ? laidTint.data() : nullptr);
    cairo_surface_mark_dirty(impl.surface);
    DrawingCounts& counts = DrawingCounts::ofThisThread();
    ++counts.backdropBlurs;
    ++counts.wholeCanvasPasses;
    return true;
}

void Canvas::drawHeld() const {
    if (!impl_->held) return;
    const HeldCover held = std::move(*impl_->held);
    impl_->held.reset();
    // On a context of its own: whatever the state is now, the drawings are made with theirs (their
    // clip held the canvas, as none does), the operations drawImage and fill would have made.
    cairo_t* cr = cairo_create(impl_->surface);
    cairo_matrix_t m = toCairo(held.ctm);
    cairo_set_matrix(cr, &m);
    // Scaled by a pass of its own that gives the pattern's bytes for less.
    cairo_surface_flush(impl_->surface);
    if (scalePictureOnto(held.image, held.dest, held.ctm, held.filter,
                         PixelPlane{impl_->data, impl_->width, impl_->height, cairo_image_surface_get_stride(impl_->surface)})) {
        cairo_surface_mark_dirty(impl_->surface);
    } else {
        cairo_pattern_t* pattern = imagePattern(held.image, held.dest, held.filter);
        cairo_rectangle(cr, held.dest.minX(), held.dest.minY(), held.dest.width(), held.dest.height());
        cairo_set_source(cr, pattern);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);  // an opaque picture: copied
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const HeldCover::Fill& fill : held.fills) {
        m = toCairo(fill.ctm);
        cairo_set_matrix(cr, &m);
        cairo_set_fill_rule(cr, fill.rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        appendToCairo(cr, fill.path);
        cairo_set_source_rgba(cr, fill.color.red, fill.color.green, fill.color.blue, fill.color.alpha);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    DrawingCounts::ofThisThread().wholeCanvasPasses += 1 + held.fills.size();
}

}  // namespace platform
