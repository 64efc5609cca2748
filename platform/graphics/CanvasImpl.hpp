#pragma once

// What the canvas's source files share (Canvas*.cpp): its state and the small conversions each of
// them needs. Nothing else includes it.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PixelRect.hpp"

namespace platform {

namespace canvas_detail {

inline constexpr int kMaxDimension = 32768;

inline cairo_operator_t cairoOperator(BlendMode mode) {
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

inline cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

inline bool finite(double v) { return std::isfinite(v); }
inline bool finite(const Color& c) { return finite(c.red) && finite(c.green) && finite(c.blue) && finite(c.alpha); }
inline bool finite(const Gradient& g) {
    return std::all_of(g.stops().begin(), g.stops().end(), [](const GradientStop& s) { return finite(s.color); });
}
inline bool finite(const Paint& paint) {
    if (auto* c = std::get_if<Color>(&paint)) return finite(*c);
    if (auto* l = std::get_if<LinearGradientPaint>(&paint)) {
        return finite(l->gradient) && l->start.isFinite() && l->end.isFinite();
    }
    const auto& a = std::get<AngularGradientPaint>(paint);
    return finite(a.gradient) && a.center.isFinite() && finite(a.startAngle.radians()) && finite(a.endAngle.radians());
}

// The image stretched over `dest`, edges repeated so a filtered border does not fade out. The pattern
// holds its own reference to the wrapped surface. `fromPaddedCopy`: a large picture drawn again and
// again (a template) is sampled from a copy with its edges already repeated round it (PaddedImages),
// by Pixman's fast path; drawn pixel for pixel, the same values.
cairo_pattern_t* imagePattern(const Bitmap& image, const Rect& dest, ImageFilter filter, bool fromPaddedCopy = false);

// True when a rectangle in pixels holds every pixel of a width × height canvas.
inline bool holdsCanvas(const Rect& device, int width, int height) {
    return device.minX() <= 0 && device.minY() <= 0 && device.maxX() >= width && device.maxY() >= height;
}

// The rectangle in pixels a path of four sides along the axes covers through an axis-aligned
// transform; none for any other path or transform.
std::optional<Rect> deviceRectangle(const Path& path, const AffineTransform& ctm);

// The colour as a fill lays it on a transparent pixel: premultiplied B, G, R, A bytes, rounded as
// cairo rounds them.
std::array<std::uint8_t, 4> premultipliedPixel(const Color& color);

// Paints the context's source through the alpha of `layer` (an image surface) blurred with standard
// deviation `sigma` (in pixels), moved by (`dx`, `dy`) pixels: a shadow. Only the pixels the layer
// holds, and what the blur carries them to, are blurred.
void paintThroughBlurredAlpha(cairo_t* cr, cairo_surface_t* layer, double sigma, double dx, double dy);

// An opaque picture over the whole canvas not drawn yet, and the fills of a colour over all of it
// drawn since, each with the transform it was drawn with (the clip held the canvas: as good as none).
// `blurred`: rectangles of whole pixels a blur has set since, worked out from the picture; drawing
// what is held leaves them as they are.
struct HeldCover {
    struct Fill {
        Path path;
        Color color;
        FillRule rule;
        AffineTransform ctm;
    };
    Bitmap image;
    Rect dest;
    ImageFilter filter;
    AffineTransform ctm;
    std::vector<Fill> fills;
    std::vector<PixelRect> blurred;
};

}  // namespace canvas_detail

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
    // Contexts recover() has started: a drawing that sees it move knows its groups and saves are gone.
    std::size_t freshContexts = 0;
    bool holdsCovers = true;
    std::optional<canvas_detail::HeldCover> held;

    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
    State& state() { return states.back(); }
};

}  // namespace platform
