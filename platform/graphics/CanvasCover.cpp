#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    impl.held = HeldCover{image, dest, filter, ctm, {}, {}};  // what was held before does not show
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
    if (!impl.held->blurred.empty()) return false;  // over what the blurs set as well: drawn
    impl.held->fills.push_back({path, *color, rule, state.ctm});
    return true;
}

namespace {

constexpr std::size_t kMostBlurredBoxes = 8;

// The whole pixels of a width × height canvas a rectangle in pixels touches (empty when none).
PixelRect pixelsTouched(const Rect& device, int width, int height) {
    const auto at = [](double v, int most) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(most))); };
    return {at(std::floor(device.minX()), width), at(std::floor(device.minY()), height), at(std::ceil(device.maxX()), width),
            at(std::ceil(device.maxY()), height)};
}

// Copies a box's rows between the canvas and a buffer of them, one after another.
void copyRows(const PixelRect& b, std::uint8_t* canvas, int stride, std::uint8_t* rows, bool intoCanvas) {
    const auto rowBytes = static_cast<std::size_t>(b.width()) * 4;
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint8_t* inCanvas = canvas + static_cast<std::ptrdiff_t>(y) * stride + b.x0 * 4;
        std::uint8_t* inRows = rows + static_cast<std::size_t>(y - b.y0) * rowBytes;
        std::memcpy(intoCanvas ? inCanvas : inRows, intoCanvas ? inRows : inCanvas, rowBytes);
    }
}

// True when the boxes together hold every pixel of a width × height canvas.
bool holdEveryPixel(const std::vector<PixelRect>& boxes, int width, int height) {
    std::vector<int> xs{0, width}, ys{0, height};
    for (const PixelRect& b : boxes) {
        xs.insert(xs.end(), {b.x0, b.x1});
        ys.insert(ys.end(), {b.y0, b.y1});
    }
    std::ranges::sort(xs);
    std::ranges::sort(ys);
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
            const bool held = std::ranges::any_of(boxes, [&](const PixelRect& b) {
                return b.x0 <= xs[i] && xs[i + 1] <= b.x1 && b.y0 <= ys[j] && ys[j + 1] <= b.y1;
            });
            if (!held) return false;
        }
    }
    return true;
}

}  // namespace

bool Canvas::blurHeld(const Rect& device, double radius, const std::optional<Color>& tint) {
    Impl& impl = *impl_;
    const State& state = impl.state();
    const double sigma = radius * impl.scale / 2;
    const int factor = BoxBlur::reduction(sigma);
    if (factor < 2 || !impl.layers.empty() || cairo_get_group_target(impl.cr) != impl.surface) return false;
    // The whole pixels it covers, as the plain blur takes them, with the tint (if any) in the blur's
    // own pass. A part of the canvas (a page of material sliding in beside another) leaves the rest
    // held; its edge pixels take the whole tint where a fill would lay a part of it.
    const PixelRect box = pixelsTouched(device, impl.width, impl.height);
    if (box.isEmpty()) return false;
    const bool whole = box.x0 == 0 && box.y0 == 0 && box.x1 == impl.width && box.y1 == impl.height;
    if (!whole && impl.held->blurred.size() >= kMostBlurredBoxes) return false;
    // Its part on the canvas (a page sliding in lies partly off it).
    const double left = std::max(device.minX(), 0.0), top = std::max(device.minY(), 0.0);
    const Rect onCanvas(left, top, std::min(device.maxX(), static_cast<double>(impl.width)) - left,
                        std::min(device.maxY(), static_cast<double>(impl.height)) - top);
    if (tint && (state.shadow || state.blend != BlendMode::normal || !clipHolds(onCanvas))) return false;
    HeldCover& held = *impl.held;
    // A pixel's centre taken back to user space, then into the picture as its pattern maps it.
    const AffineTransform& m = held.ctm;
    const double sx = held.image.pixelWidth() / held.dest.width(), sy = held.image.pixelHeight() / held.dest.height();
    const double scaleX = sx / m.a, scaleY = sy / m.d;
    const PictureSampling sampling{scaleX, (-m.tx / m.a - held.dest.minX()) * sx + box.x0 * scaleX, scaleY,
                                   (-m.ty / m.d - held.dest.minY()) * sy + box.y0 * scaleY, held.filter};
    // The fills over the picture's pixels before the means are taken, as over the canvas's pixels.
    std::vector<std::array<std::uint8_t, 4>> laid;
    for (const HeldCover::Fill& fill : held.fills) laid.push_back(premultipliedPixel(fill.color));
    const int width = box.width(), height = box.height();
    std::vector<std::uint8_t> reduced = BlockMeans::ofPicture(held.image, sampling, factor, width, height, laid);
    std::array<std::uint8_t, 4> laidTint{};
    if (tint) laidTint = premultipliedPixel(*tint);
    const int stride = cairo_image_surface_get_stride(impl.surface);
    cairo_surface_flush(impl.surface);
    BoxBlur::blurReducedInto(reduced.data(), factor, impl.data + static_cast<std::ptrdiff_t>(box.y0) * stride + box.x0 * 4, width,
                             height, stride, sigma, tint ? laidTint.data() : nullptr);
    cairo_surface_mark_dirty_rectangle(impl.surface, box.x0, box.y0, width, height);
    held.blurred.push_back(box);
    // Nothing of the picture shows any more once the blurs hold the canvas.
    if (holdEveryPixel(held.blurred, impl.width, impl.height)) impl.held.reset();
    DrawingCounts& counts = DrawingCounts::ofThisThread();
    ++counts.backdropBlurs;
    if (whole) ++counts.wholeCanvasPasses;
    return true;
}

void Canvas::drawHeldBeneath(const Rect& device) const {
    const Impl& impl = *impl_;
    if (!impl.held) return;
    if (!device.isFinite()) {
        drawHeld();
        return;
    }
    // The pixels it touches on the canvas, smoothed edges included; a shadow, a blend that clears what
    // it does not cover or a layer reaches further.
    const State& state = impl.states.back();
    const PixelRect touched = pixelsTouched(device, impl.width, impl.height);
    const bool beneathBlurs = !state.shadow && state.blend == BlendMode::normal && impl.layers.empty() &&
                              cairo_get_group_target(impl.cr) == impl.surface &&
                              std::ranges::any_of(impl.held->blurred, [&](const PixelRect& b) {
                                  return b.x0 <= touched.x0 && b.y0 <= touched.y0 && touched.x1 <= b.x1 && touched.y1 <= b.y1;
                              });
    if (!beneathBlurs) drawHeld();
}

void Canvas::drawHeld() const {
    if (!impl_->held) return;
    const HeldCover held = std::move(*impl_->held);
    impl_->held.reset();
    // What the blurs set stays: kept aside while the picture is drawn over all, then put back.
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    std::vector<std::vector<std::uint8_t>> keptAside;
    cairo_surface_flush(impl_->surface);
    for (const PixelRect& b : held.blurred) {
        std::vector<std::uint8_t>& rows = keptAside.emplace_back(static_cast<std::size_t>(b.width()) * 4 * b.height());
        copyRows(b, impl_->data, stride, rows.data(), false);
    }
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
    if (!keptAside.empty()) {
        cairo_surface_flush(impl_->surface);
        for (std::size_t i = 0; i < held.blurred.size(); ++i) copyRows(held.blurred[i], impl_->data, stride, keptAside[i].data(), true);
        cairo_surface_mark_dirty(impl_->surface);
    }
    DrawingCounts::ofThisThread().wholeCanvasPasses += 1 + held.fills.size();
}

}  // namespace platform
