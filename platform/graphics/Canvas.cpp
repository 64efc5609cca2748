#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/BoxBlur.hpp"
#include "platform/graphics/CairoPath.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/KeptTemplateMasks.hpp"
#include "platform/graphics/ProjectiveResampler.hpp"
#include "platform/graphics/TextLayout.hpp"

namespace platform {

namespace {

constexpr int kMaxDimension = 32768;

cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
        case BlendMode::normal: return CAIRO_OPERATOR_OVER;
        case BlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::colorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case BlendMode::colorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case BlendMode::softLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case BlendMode::hardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::difference: return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::hue: return CAIRO_OPERATOR_HSL_HUE;
        case BlendMode::saturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case BlendMode::color: return CAIRO_OPERATOR_HSL_COLOR;
        case BlendMode::luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case BlendMode::clear: return CAIRO_OPERATOR_CLEAR;
        case BlendMode::copy: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::sourceIn: return CAIRO_OPERATOR_IN;
        case BlendMode::sourceOut: return CAIRO_OPERATOR_OUT;
        case BlendMode::sourceAtop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::destinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::destinationIn: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::destinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::destinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::plusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

bool finite(double v) { return std::isfinite(v); }
bool finite(const Color& c) { return finite(c.red) && finite(c.green) && finite(c.blue) && finite(c.alpha); }

// The colour as a fill lays it on a transparent pixel: premultiplied B, G, R, A bytes, rounded as
// cairo rounds them.
std::array<std::uint8_t, 4> premultipliedPixel(const Color& color) {
    std::array<std::uint32_t, 1> pixel{};
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixel.data()), CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), pixel.data(), 4);
    return bytes;
}
bool finite(const Gradient& g) {
    return std::all_of(g.stops().begin(), g.stops().end(), [](const GradientStop& s) { return finite(s.color); });
}
bool finite(const Paint& paint) {
    if (auto* c = std::get_if<Color>(&paint)) return finite(*c);
    if (auto* l = std::get_if<LinearGradientPaint>(&paint)) {
        return finite(l->gradient) && l->start.isFinite() && l->end.isFinite();
    }
    const auto& a = std::get<AngularGradientPaint>(paint);
    return finite(a.gradient) && a.center.isFinite() && finite(a.startAngle.radians()) && finite(a.endAngle.radians());
}

void addStops(cairo_pattern_t* pattern, const Gradient& g) {
    for (const auto& s : g.stops()) {
        cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red, s.color.green, s.color.blue, s.color.alpha);
    }
}

cairo_surface_t* wrap(const Bitmap& image) {
    // Cairo only reads a source surface, so the shared pixels stay untouched.
    return cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()), CAIRO_FORMAT_ARGB32,
                                               image.pixelWidth(), image.pixelHeight(),
                                               static_cast<int>(image.bytesPerRow()));
}

// The image stretched over `dest`, edges repeated so a filtered border does not fade out. The pattern
// holds its own reference to the wrapped surface.
cairo_pattern_t* imagePattern(const Bitmap& image, const Rect& dest, ImageFilter filter) {
    cairo_surface_t* surface = wrap(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, image.pixelWidth() / dest.width(), image.pixelHeight() / dest.height());
    cairo_matrix_translate(&m, -dest.minX(), -dest.minY());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, filter == ImageFilter::fast ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

Rect fitted(const Rect& rect, Size image, ContentMode mode) {
    Rect r = rect.standardized();
    if (mode == ContentMode::stretch || image.width <= 0 || image.height <= 0) return r;
    double sx = r.width() / image.width, sy = r.height() / image.height;
    double s = mode == ContentMode::aspectFit ? std::min(sx, sy) : std::max(sx, sy);
    Size size{image.width * s, image.height * s};
    return {r.midX() - size.width / 2, r.midY() - size.height / 2, size.width, size.height};
}

}  // namespace

struct Canvas::State {
    AffineTransform ctm;
    std::optional<Shadow> shadow;
    BlendMode blend = BlendMode::normal;
    bool degenerate = false;
};

struct Canvas::Impl {
    int width = 0;
    int height = 0;
    double scale = 1;
    std::vector<std::uint8_t> pixels;  // owned; empty when drawing into a caller's memory
    std::uint8_t* data = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<State> states;
    struct Layer {
        double opacity;
        BlendMode mode;
        std::size_t depth;  // states.size() when the layer began
    };
    // Each layer's group is pushed inside a cairo save of its own (for its bounds' clip).
    std::vector<Layer> layers;
    std::size_t refused = 0;

    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
    State& state() { return states.back(); }
};

Canvas::Canvas(int pixelWidth, int pixelHeight, double scale) : Canvas(nullptr, pixelWidth, pixelHeight, scale) {}

void Canvas::checkSize(int pixelWidth, int pixelHeight, double scale) {
    if (pixelWidth < 0 || pixelHeight < 0 || pixelWidth > kMaxDimension || pixelHeight > kMaxDimension ||
        !std::isfinite(scale) || scale <= 0) {
        raise(GraphicsError::invalidSize, std::to_string(pixelWidth) + " × " + std::to_string(pixelHeight) +
                                              " at scale " + std::to_string(scale));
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
    impl_->states.push_back({AffineTransform::scale(scale, scale), std::nullopt, BlendMode::normal, false});
    applyMatrix();
}

std::pair<int, int> Canvas::pixelSizeOf(Size size, double scale) {
    auto pixels = [&](double points) {
        double v = std::ceil(points * scale - 1e-9);
        if (!std::isfinite(v) || v < 0 || v > kMaxDimension) {
            raise(GraphicsError::invalidSize, std::to_string(size.width) + " × " + std::to_string(size.height) +
                                                  " points at scale " + std::to_string(scale));
        }
        return static_cast<int>(v);
    };
    return {pixels(size.width), pixels(size.height)};
}

Canvas Canvas::ofSize(Size size, double scale) {
    auto [width, height] = pixelSizeOf(size, scale);
    return Canvas(width, height, scale);
}

Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;
Canvas::~Canvas() = default;

int Canvas::pixelWidth() const { return impl_->width; }
int Canvas::pixelHeight() const { return impl_->height; }
double Canvas::scale() const { return impl_->scale; }
Size Canvas::size() const { return {impl_->width / impl_->scale, impl_->height / impl_->scale}; }
std::size_t Canvas::refusedCalls() const { return impl_->refused; }
cairo_t* Canvas::context() const { return impl_->cr; }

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
// same pixels rather than leave the canvas dead.
void Canvas::recover() {
    if (cairo_status(impl_->cr) == CAIRO_STATUS_SUCCESS) return;
    ++impl_->refused;
    cairo_destroy(impl_->cr);
    impl_->cr = cairo_create(impl_->surface);
    impl_->layers.clear();
    impl_->states.resize(1);
    applyMatrix();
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

void Canvas::setSource(const Paint& paint) {
    cairo_t* cr = impl_->cr;
    if (auto* color = std::get_if<Color>(&paint)) {
        cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha);
        return;
    }
    if (auto* linear = std::get_if<LinearGradientPaint>(&paint)) {
        auto solid = linear->gradient.solidColor();
        if (solid || linear->start == linear->end) {
            Color c = solid ? *solid : linear->gradient.colorAt(1);
            cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
            return;
        }
        cairo_pattern_t* p = cairo_pattern_create_linear(linear->start.x, linear->start.y, linear->end.x, linear->end.y);
        addStops(p, linear->gradient);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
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
    if (auto inverse = impl_->state().ctm.inverted()) {
        Rect user = Rect(0, 0, impl_->width, impl_->height).applying(*inverse);
        for (Point corner : {Point{user.minX(), user.minY()}, Point{user.maxX(), user.minY()},
                             Point{user.minX(), user.maxY()}, Point{user.maxX(), user.maxY()}}) {
            reach = std::max(reach, std::hypot(corner.x - angular.center.x, corner.y - angular.center.y));
        }
    }
    reach = reach * 1.1 + 1;
    constexpr double kTurn = 2 * std::numbers::pi;
    double a0 = angular.startAngle.radians(), a1 = angular.endAngle.radians();
    double sweep = a1 - a0;
    double direction = sweep < 0 ? -1 : 1;
    if (std::abs(sweep) > kTurn) {
        a0 = a1 - direction * kTurn;
        sweep = a1 - a0;
    }
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    auto sector = [&](double from, double to, Color c0, Color c1) {
        double cx = angular.center.x, cy = angular.center.y;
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
    int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kTurn / 120))));
    for (int i = 0; i < steps; ++i) {
        double t0 = static_cast<double>(i) / steps, t1 = static_cast<double>(i + 1) / steps;
        sector(a0 + sweep * t0, a0 + sweep * t1, angular.gradient.colorAt(t0), angular.gradient.colorAt(t1));
    }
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

// Draws with the current shadow: into a layer, then the blurred layer under it. `deviceBounds` limits
// the layer to where the drawing can reach.
void Canvas::withEffects(const std::optional<Rect>& deviceBounds, const std::function<void()>& draw) {
    const State current = impl_->state();
    if (!current.shadow || current.shadow->color.alpha <= 0) {
        draw();
        recover();
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    if (deviceBounds) {
        cairo_identity_matrix(cr);
        Rect b = deviceBounds->insetBy(-2, -2);
        cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
        cairo_clip(cr);
        applyMatrix();
    }
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    draw();
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_restore(cr);
    compositeLayer(group, 1, current.blend, current.shadow);
    cairo_pattern_destroy(group);
    recover();
}

void Canvas::compositeLayer(void* patternPointer, double opacity, BlendMode mode, const std::optional<Shadow>& shadow) {
    auto* pattern = static_cast<cairo_pattern_t*>(patternPointer);
    cairo_t* cr = impl_->cr;
    cairo_surface_t* layer = nullptr;
    if (shadow && shadow->color.alpha > 0 && cairo_pattern_get_surface(pattern, &layer) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(layer) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_flush(layer);
        int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
        int stride = cairo_image_surface_get_stride(layer);
        const std::uint8_t* data = cairo_image_surface_get_data(layer);
        double sigma = std::max(0.0, shadow->radius) * impl_->scale / 2;
        // Only the pixels the layer holds and what the blur carries them to are blurred: the box of
        // pixels with any alpha, grown by the blur's spread and one transparent pixel more (so a draw at
        // a fractional offset filters against transparency at the mask's edge, as beyond it).
        int x0 = w, x1 = 0, y0 = h, y1 = 0;
        for (int y = 0; data && y < h; ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            int first = 0;
            while (first < w && (src[first] >> 24) == 0) ++first;
            if (first == w) continue;
            int last = w;
            while ((src[last - 1] >> 24) == 0) --last;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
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
                std::uint8_t* dst = m + static_cast<std::ptrdiff_t>(y - y0 + margin) * ms + margin;
                for (int x = x0; x < x1; ++x) dst[x - x0] = static_cast<std::uint8_t>(src[x] >> 24);
            }
            BoxBlur::applyToMask(m, mw, mh, ms, sigma);
            cairo_surface_mark_dirty(mask);
            double dx = 0, dy = 0;
            cairo_surface_get_device_offset(layer, &dx, &dy);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_operator(cr, cairoOperator(mode));
            const Color& c = shadow->color;
            cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * opacity);
            cairo_mask_surface(cr, mask, -dx + x0 - margin + shadow->offset.width * impl_->scale,
                               -dy + y0 - margin + shadow->offset.height * impl_->scale);
            cairo_restore(cr);
        }
        cairo_surface_destroy(mask);
    }
    cairo_save(cr);
    cairo_set_operator(cr, cairoOperator(mode));
    cairo_set_source(cr, pattern);
    if (opacity >= 1) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, std::max(0.0, opacity));
    }
    cairo_restore(cr);
}

void Canvas::paintShape(const std::function<void()>& addGeometry, bool strokeIt, const Paint& paint) {
    cairo_t* cr = impl_->cr;
    std::optional<Rect> bounds;
    if (impl_->state().shadow) {
        cairo_new_path(cr);
        addGeometry();
        double x0, y0, x1, y1;
        if (strokeIt) {
            cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        } else {
            cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        }
        bounds = Rect(x0, y0, x1 - x0, y1 - y0).applying(impl_->state().ctm);
    }
    withEffects(bounds, [&] {
        cairo_save(cr);
        // "Draws before start / after end" turned off: keep only the half-planes past the ends.
        if (auto* linear = std::get_if<LinearGradientPaint>(&paint);
            linear && !(linear->start == linear->end) && (!linear->drawsBeforeStart || !linear->drawsAfterEnd)) {
            Point d = linear->end - linear->start;
            double len = std::hypot(d.x, d.y);
            d = d * (1 / len);
            Point n{-d.y, d.x};
            double big = 0;
            if (auto inverse = impl_->state().ctm.inverted()) {
                Rect user = Rect(0, 0, impl_->width, impl_->height).applying(*inverse);
                big = std::hypot(user.width(), user.height()) + std::hypot(user.midX() - linear->start.x, user.midY() - linear->start.y) +
                      len + 1;
            }
            auto halfPlane = [&](Point from, Point inward) {
                Point a = from + n * big, b = from - n * big;
                cairo_new_path(cr);
                cairo_move_to(cr, a.x, a.y);
                cairo_line_to(cr, b.x, b.y);
                cairo_line_to(cr, b.x + inward.x * big, b.y + inward.y * big);
                cairo_line_to(cr, a.x + inward.x * big, a.y + inward.y * big);
                cairo_close_path(cr);
                cairo_clip(cr);
            };
            if (!linear->drawsBeforeStart) halfPlane(linear->start, d);
            if (!linear->drawsAfterEnd) halfPlane(linear->end, d * -1);
        }
        cairo_new_path(cr);
        addGeometry();
        setSource(paint);
        if (strokeIt) {
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        cairo_restore(cr);
    });
}

void Canvas::fill(const Path& path, const Paint& paint, FillRule rule) {
    if (!path.isFinite() || !finite(paint)) {
        refuse();
        return;
    }
    if (!drawable() || path.isEmpty()) return;
    cairo_set_fill_rule(impl_->cr, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    paintShape([&] { appendToCairo(impl_->cr, path); }, false, paint);
}

void Canvas::stroke(const Path& path, const Paint& paint, const StrokeStyle& style) {
    bool dashOk = std::all_of(style.dash.begin(), style.dash.end(), [](double v) { return std::isfinite(v) && v >= 0; });
    if (!path.isFinite() || !finite(paint) || !std::isfinite(style.lineWidth) || style.lineWidth < 0 ||
        !std::isfinite(style.miterLimit) || !std::isfinite(style.dashPhase) || !dashOk) {
        refuse();
        return;
    }
    bool allZero = !style.dash.empty() &&
                   std::all_of(style.dash.begin(), style.dash.end(), [](double v) { return v == 0; });
    if (!drawable() || path.isEmpty() || style.lineWidth == 0 || allZero) return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    applyStrokeStyle(cr, style);
    paintShape([&] { appendToCairo(cr, path); }, true, paint);
    cairo_restore(cr);
    recover();
}

void Canvas::drawImage(const Bitmap& image, const Rect& rect, ImageFilter filter, ContentMode mode, double opacity) {
    if (!rect.isFinite() || std::isnan(opacity)) {
        refuse();
        return;
    }
    if (!drawable() || image.isEmpty() || opacity <= 0) return;
    Rect dest = fitted(rect, image.size(), mode);
    if (dest.width() <= 0 || dest.height() <= 0) return;
    const Bitmap::Box box = image.shownBox();
    if (box.isEmpty()) return;  // wholly transparent
    // A picture with transparent margins (a skeleton on nothing) is drawn within the box of its
    // pixels that show, one picture pixel (what a filter reaches) and one device pixel wider all
    // round, on whole device pixels: a clip that leaves out only transparent samples.
    std::optional<Rect> shown;
    const AffineTransform& ctm = impl_->state().ctm;
    const int width = image.pixelWidth(), height = image.pixelHeight();
    if ((box.left > 0 || box.top > 0 || box.right < width || box.bottom < height) && ctm.b == 0 && ctm.c == 0) {
        const double sx = dest.width() / width, sy = dest.height() / height;
        const Rect reach = Rect(dest.minX() + (box.left - 1) * sx, dest.minY() + (box.top - 1) * sy, (box.right - box.left + 2) * sx,
                                (box.bottom - box.top + 2) * sy)
                               .applying(ctm)
                               .insetBy(-1, -1);
        const double x0 = std::floor(reach.minX()), y0 = std::floor(reach.minY());
        shown = Rect(x0, y0, std::ceil(reach.maxX()) - x0, std::ceil(reach.maxY()) - y0);
    }
    cairo_t* cr = impl_->cr;
    cairo_pattern_t* pattern = imagePattern(image, dest, filter);
    withEffects(dest.applying(ctm), [&] {
        cairo_save(cr);
        if (shown) {
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, shown->minX(), shown->minY(), shown->width(), shown->height());
            cairo_clip(cr);
            applyMatrix();
        }
        cairo_new_path(cr);
        cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
        cairo_set_source(cr, pattern);
        if (opacity >= 1) {
            // An opaque picture blended normally is the picture: copied, not blended.
            if (cairo_get_operator(cr) == CAIRO_OPERATOR_OVER && image.isOpaque()) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_restore(cr);
    });
    cairo_pattern_destroy(pattern);
}

void Canvas::drawSprite(const Bitmap& image, const Rect& rect, ImageFilter filter) {
    if (!rect.isFinite()) {
        refuse();
        return;
    }
    if (impl_->state().blend != BlendMode::normal) {
        drawImage(image, rect, filter);
        return;
    }
    const Rect dest = rect.standardized();
    if (!drawable() || image.isEmpty()) return;
    // Far below a pixel nothing shows, and the image's matrix could no longer be inverted.
    const Rect device = dest.applying(impl_->state().ctm);
    constexpr double kSmallest = 1.0 / 256;
    if (!(device.width() >= kSmallest) || !(device.height() >= kSmallest)) return;
    cairo_t* cr = impl_->cr;
    cairo_pattern_t* pattern = imagePattern(image, dest, filter);
    // Transparent beyond the image, so the paint is bounded by the image's own extent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    withEffects(device, [&] {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    });
    cairo_pattern_destroy(pattern);
}

void Canvas::drawTemplateImage(const Bitmap& image, const Rect& rect, const Paint& paint, ImageFilter filter) {
    if (!rect.isFinite() || !finite(paint)) {
        refuse();
        return;
    }
    Rect dest = rect.standardized();
    if (!drawable() || image.isEmpty() || dest.width() <= 0 || dest.height() <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_pattern_t* pattern = imagePattern(image, dest, filter);
    withEffects(dest.applying(impl_->state().ctm), [&] {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
        cairo_clip(cr);
        setSource(paint);
        cairo_surface_t* sampled = nullptr;
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            double ox = 0, oy = 0, x0, y0, x1, y1;
            cairo_surface_get_device_offset(target, &ox, &oy);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
            cairo_restore(cr);
            const int right = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(x1 + ox)));
            const int bottom = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(y1 + oy)));
            if (x1 > x0 && y1 > y0 && right > 0 && bottom > 0) {
                const KeptTemplateMasks::Key key{image.data(), image.pixelWidth(), image.pixelHeight(), filter,
                                                 {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0},
                                                 {dest.minX(), dest.minY(), dest.width(), dest.height()},
                                                 {ox, oy}, right, bottom};
                sampled = KeptTemplateMasks::ofThisThread().mask(key, image, pattern);
            }
        }
        if (sampled) {
            cairo_identity_matrix(cr);
            cairo_mask_surface(cr, sampled, 0, 0);
        } else {
            cairo_mask(cr, pattern);
        }
        cairo_restore(cr);
    });
    cairo_pattern_destroy(pattern);
}

void Canvas::drawText(const TextLayout& text, Point origin, const Paint& paint) {
    if (!origin.isFinite() || !finite(paint)) {
        refuse();
        return;
    }
    if (!drawable()) return;
    cairo_t* cr = impl_->cr;
    Size size = text.size();
    std::optional<Rect> bounds;
    if (impl_->state().shadow) bounds = Rect(origin, size).insetBy(-size.height, -size.height).applying(impl_->state().ctm);
    withEffects(bounds, [&] {
        cairo_save(cr);
        if (std::holds_alternative<Color>(paint)) {
            setSource(paint);
            text.show(cr, origin);
        } else {
            // Gradient text: the glyphs become a mask for the paint.
            cairo_push_group(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            text.show(cr, origin);
            cairo_pattern_t* glyphs = cairo_pop_group(cr);
            setSource(paint);
            cairo_mask(cr, glyphs);
            cairo_pattern_destroy(glyphs);
        }
        cairo_restore(cr);
    });
}

void Canvas::saveClippedTo(const std::optional<Rect>& pixelBounds) {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    if (!pixelBounds) return;
    // Whole pixels: a pixel-aligned clip has no antialiased edge, so what lies inside is drawn as
    // without it.
    const Rect& b = *pixelBounds;
    double x0 = std::floor(b.minX()), y0 = std::floor(b.minY());
    double x1 = std::max(x0, std::ceil(b.maxX())), y1 = std::max(y0, std::ceil(b.maxY()));
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    applyMatrix();
}

void Canvas::beginTransparencyLayer(double opacity, BlendMode mode, const std::optional<Rect>& pixelBounds) {
    if (std::isnan(opacity)) {
        refuse();
        opacity = 1;
    }
    if (pixelBounds && !pixelBounds->isFinite()) {
        refuse();
        saveClippedTo(std::nullopt);
    } else {
        saveClippedTo(pixelBounds);
    }
    cairo_push_group(impl_->cr);
    State inside = impl_->state();
    inside.shadow.reset();
    inside.blend = BlendMode::normal;
    impl_->states.push_back(inside);
    impl_->layers.push_back({std::clamp(opacity, 0.0, 1.0), mode, impl_->states.size()});
    cairo_set_operator(impl_->cr, CAIRO_OPERATOR_OVER);
}

void Canvas::endTransparencyLayer() {
    if (impl_->layers.empty()) {
        refuse();
        return;
    }
    const auto layer = impl_->layers.back();
    auto* group = static_cast<cairo_pattern_t*>(popLayer());
    const State& outside = impl_->state();
    if (!outside.degenerate) compositeLayer(group, layer.opacity, layer.mode, outside.shadow);
    cairo_pattern_destroy(group);
    recover();
}

void Canvas::drawLayer(const Canvas& picture, int pixelX, int pixelY, double opacity, BlendMode mode,
                       const std::optional<Rect>& pixelBounds) {
    if (std::isnan(opacity) || (pixelBounds && !pixelBounds->isFinite())) {
        refuse();
        return;
    }
    if (!drawable() || !picture.impl_ || opacity <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_surface_flush(picture.impl_->surface);
    saveClippedTo(pixelBounds);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, cairoOperator(mode));
    cairo_set_source_surface(cr, picture.impl_->surface, pixelX, pixelY);
    if (opacity >= 1) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

void* Canvas::popLayer() {
    const auto layer = impl_->layers.back();
    while (impl_->states.size() > layer.depth) restore();
    impl_->layers.pop_back();
    impl_->states.pop_back();
    cairo_pattern_t* group = cairo_pop_group(impl_->cr);
    cairo_restore(impl_->cr);  // the bounds' clip
    return group;
}

void Canvas::drawMasked(const std::function<void(Canvas&)>& content, const std::function<void(Canvas&)>& mask,
                        const std::optional<Rect>& pixelBounds) {
    if (!drawable()) return;
    if (pixelBounds && !pixelBounds->isFinite()) {
        refuse();
        return;
    }
    cairo_t* cr = impl_->cr;
    auto capture = [&](const std::function<void(Canvas&)>& draw) {
        beginTransparencyLayer(1, BlendMode::normal, pixelBounds);
        draw(*this);
        return static_cast<cairo_pattern_t*>(popLayer());
    };
    cairo_pattern_t* drawn = capture(content);
    cairo_pattern_t* alpha = capture(mask);
    withEffects(std::nullopt, [&] {
        cairo_save(cr);
        cairo_set_source(cr, drawn);
        cairo_mask(cr, alpha);
        cairo_restore(cr);
    });
    cairo_pattern_destroy(drawn);
    cairo_pattern_destroy(alpha);
}

void Canvas::drawProjected(const std::function<void(Canvas&)>& content, const ProjectiveTransform& projection,
                           const Rect& bounds) {
    if (!projection.isFinite() || !bounds.isFinite()) {
        refuse();
        return;
    }
    if (!drawable()) return;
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

void Canvas::blur(const Rect& rect, double radius, const std::optional<Color>& tint) {
    if (!rect.isFinite() || !std::isfinite(radius) || (tint && !finite(*tint))) {
        refuse();
        return;
    }
    if (!drawable()) return;
    cairo_t* cr = impl_->cr;
    cairo_surface_t* target = cairo_get_group_target(cr);
    const Rect device = rect.applying(impl_->state().ctm);
    const bool blurs = radius > 0 && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    // The tint goes into the blur's pass when filling it would cover whole pixels inside the clip.
    const bool wholePixels = device.minX() == std::floor(device.minX()) && device.minY() == std::floor(device.minY()) &&
                             device.maxX() == std::floor(device.maxX()) && device.maxY() == std::floor(device.maxY());
    const State& state = impl_->state();
    const bool fused = tint && blurs && wholePixels && !state.shadow && state.blend == BlendMode::normal && clipHolds(device);
    if (blurs) {
        ++DrawingCounts::ofThisThread().backdropBlurs;
        cairo_surface_flush(target);
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
        int x0 = std::clamp(static_cast<int>(std::floor(device.minX() + ox)), 0, tw);
        int y0 = std::clamp(static_cast<int>(std::floor(device.minY() + oy)), 0, th);
        int x1 = std::clamp(static_cast<int>(std::ceil(device.maxX() + ox)), 0, tw);
        int y1 = std::clamp(static_cast<int>(std::ceil(device.maxY() + oy)), 0, th);
        if (x1 > x0 && y1 > y0) {
            int stride = cairo_image_surface_get_stride(target);
            std::uint8_t* data = cairo_image_surface_get_data(target) + static_cast<std::ptrdiff_t>(y0) * stride + x0 * 4;
            std::array<std::uint8_t, 4> premultiplied{};
            if (fused) premultiplied = premultipliedPixel(*tint);
            BoxBlur::applyReduced(data, x1 - x0, y1 - y0, stride, radius * impl_->scale / 2, fused ? premultiplied.data() : nullptr);
            cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
        }
    }
    if (tint && !fused) fill(Path::rect(rect), *tint);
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
    cairo_surface_flush(impl_->surface);
    const std::uint8_t* pixels = impl_->data;
    std::vector<std::uint8_t> copy(pixels, pixels + static_cast<std::ptrdiff_t>(impl_->width) * impl_->height * 4);
    return Bitmap::fromPremultipliedARGB(std::move(copy), impl_->width, impl_->height, impl_->scale);
}

}  // namespace platform
