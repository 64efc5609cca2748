#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CairoPath.hpp"
#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/GraphicsError.hpp"

// The canvas itself: its pixels, the graphics state (transform, shadow, blend mode) and the clip.
// What it draws is defined by concern in the other Canvas*.cpp files, which share CanvasImpl.hpp.

namespace platform {

using namespace canvas_detail;

namespace {

// The shortest text that reads back as the number (1e-300, not 0.000000).
std::string shown(double number) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}

}  // namespace

Canvas::Canvas(int pixelWidth, int pixelHeight, double scale) : Canvas(nullptr, pixelWidth, pixelHeight, scale) {}

void Canvas::checkSize(int pixelWidth, int pixelHeight, double scale) {
    if (pixelWidth < 0 || pixelHeight < 0 || pixelWidth > kMaxDimension || pixelHeight > kMaxDimension ||
        !std::isfinite(scale) || scale <= 0) {
        raise(GraphicsError::invalidSize, std::to_string(pixelWidth) + " × " + std::to_string(pixelHeight) +
                                              " at scale " + shown(scale));
    }
}

Canvas::Canvas(std::uint8_t* pixels, int pixelWidth, int pixelHeight, double scale) : impl_(std::make_unique<Impl>()) {
    checkSize(pixelWidth, pixelHeight, scale);
    impl_->width = pixelWidth;
    impl_->height = pixelHeight;
    impl_->scale = scale;
    if (!pixels) {
        impl_->pixels.assign(std::max<std::size_t>(4, static_cast<std::size_t>(pixelWidth) * pixelHeight * 4), 0);
        pixels = impl_->pixels.data();
    }
    impl_->data = pixels;
    impl_->surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, pixelWidth * 4);
    impl_->cr = cairo_create(impl_->surface);
    // Cairo answers running out with a surface or context in error, which would never draw.
    if (cairo_status(impl_->cr) == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    impl_->states.push_back({AffineTransform::scale(scale, scale), std::nullopt, BlendMode::normal, false});
    applyMatrix();
}

std::pair<int, int> Canvas::pixelSizeOf(Size size, double scale) {
    auto invalid = [&] {
        raise(GraphicsError::invalidSize, shown(size.width) + " × " + shown(size.height) + " points at scale " + shown(scale));
    };
    // Named as asked: a bad scale would otherwise be met as the pixel size it makes (0 × 0).
    if (!std::isfinite(scale) || scale <= 0) invalid();
    auto pixels = [&](double points) {
        double v = std::ceil(points * scale - 1e-9);
        if (!std::isfinite(v) || v < 0 || v > kMaxDimension) invalid();
        return static_cast<int>(v);
    };
    return {pixels(size.width), pixels(size.height)};
}

Canvas Canvas::ofSize(Size size, double scale) {
    auto [width, height] = pixelSizeOf(size, scale);
    return Canvas(width, height, scale);
}

Canvas::Canvas(Canvas&&) noexcept = default;

// Neither the move nor the destructor lets running out escape: what is held then stays undrawn.
Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other && impl_) {
        try {
            drawHeld();
        } catch (...) {
        }
    }
    impl_ = std::move(other.impl_);
    return *this;
}

// Pixels drawn into a caller's memory are read once the canvas is gone.
Canvas::~Canvas() {
    if (impl_) {
        try {
            drawHeld();
        } catch (...) {
        }
    }
}

int Canvas::pixelWidth() const { return impl_->width; }
int Canvas::pixelHeight() const { return impl_->height; }
double Canvas::scale() const { return impl_->scale; }
Size Canvas::size() const { return {impl_->width / impl_->scale, impl_->height / impl_->scale}; }
std::size_t Canvas::refusedCalls() const { return impl_->refused; }
cairo_t* Canvas::context() const {
    drawHeld();  // whoever draws with it draws over what is held
    return impl_->cr;
}

bool Canvas::refuse() {
    ++impl_->refused;
    return false;
}

bool Canvas::drawable() const { return !impl_->states.back().degenerate; }

void Canvas::applyMatrix() {
    State& s = impl_->state();
    s.degenerate = !s.ctm.isInvertible();
    if (!s.degenerate) {
        cairo_matrix_t m = toCairo(s.ctm);
        cairo_set_matrix(impl_->cr, &m);
    }
}

// Cairo stops drawing for good once its context is in an error state; start a fresh context on the
// same pixels rather than leave the canvas dead. Cairo out of memory is running out, not a refused
// call: the canvas is made usable first, then the drawing that ran out throws.
void Canvas::recover() {
    const cairo_status_t status = cairo_status(impl_->cr);
    if (status == CAIRO_STATUS_SUCCESS) return;
    ++impl_->refused;
    cairo_destroy(impl_->cr);
    impl_->cr = cairo_create(impl_->surface);
    ++impl_->freshContexts;
    impl_->layers.clear();
    impl_->states.resize(1);
    applyMatrix();
    cairo_set_operator(impl_->cr, cairoOperator(impl_->states.back().blend));
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
}

void Canvas::save() {
    cairo_save(impl_->cr);
    impl_->states.push_back(impl_->state());
}

void Canvas::restore() {
    std::size_t floor = impl_->layers.empty() ? 1 : impl_->layers.back().depth;
    if (impl_->states.size() <= floor) {
        refuse();
        return;
    }
    cairo_restore(impl_->cr);
    impl_->states.pop_back();
}

void Canvas::concatenate(const AffineTransform& t) {
    if (!t.isFinite()) {
        refuse();
        return;
    }
    AffineTransform next = t.concatenating(impl_->state().ctm);
    if (!next.isFinite()) {
        refuse();
        return;
    }
    impl_->state().ctm = next;
    applyMatrix();
}

void Canvas::translate(double x, double y) { concatenate(AffineTransform::translation(x, y)); }
void Canvas::scaleBy(double sx, double sy) { concatenate(AffineTransform::scale(sx, sy)); }
void Canvas::rotate(Angle angle) {
    if (!std::isfinite(angle.radians())) {
        refuse();
        return;
    }
    concatenate(AffineTransform::rotation(angle));
}

AffineTransform Canvas::currentTransform() const {
    return impl_->states.back().ctm.concatenating({1, 0, 0, -1, 0, static_cast<double>(impl_->height)});
}

AffineTransform Canvas::transformToPixels() const { return impl_->states.back().ctm; }

void Canvas::setShadow(std::optional<Shadow> shadow) {
    if (shadow && (!finite(shadow->color) || !finite(shadow->radius) || !shadow->offset.isFinite())) {
        refuse();
        return;
    }
    impl_->state().shadow = shadow;
}

void Canvas::setBlendMode(BlendMode mode) {
    impl_->state().blend = mode;
    cairo_set_operator(impl_->cr, cairoOperator(mode));
}

void Canvas::clip(const Path& path, FillRule rule) {
    if (!path.isFinite()) {
        refuse();
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_new_path(cr);
    if (drawable()) appendToCairo(cr, path);
    cairo_set_fill_rule(cr, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    recover();
}

bool Canvas::clipHolds(const Rect& device) const {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool holds = false;
    if (list->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < list->num_rectangles && !holds; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            holds = r.x <= device.minX() && r.y <= device.minY() && r.x + r.width >= device.maxX() && r.y + r.height >= device.maxY();
        }
    }
    cairo_rectangle_list_destroy(list);
    return holds;
}

Bitmap Canvas::makeBitmap() const {
    drawHeld();
    cairo_surface_flush(impl_->surface);
    const std::uint8_t* pixels = impl_->data;
    std::vector<std::uint8_t> copy(pixels, pixels + static_cast<std::ptrdiff_t>(impl_->width) * impl_->height * 4);
    return Bitmap::fromPremultipliedARGB(std::move(copy), impl_->width, impl_->height, impl_->scale);
}

}  // namespace platform
