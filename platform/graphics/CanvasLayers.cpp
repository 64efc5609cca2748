#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/CanvasImpl.hpp"

// Offscreen layers and masks, and the shadow: what is drawn goes into a layer, composited over it.

namespace platform {

using namespace canvas_detail;

namespace {

struct PatternRelease {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Group = std::unique_ptr<cairo_pattern_t, PatternRelease>;

}  // namespace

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
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, cairoOperator(mode));
        const Color& c = shadow->color;
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * opacity);
        paintThroughBlurredAlpha(cr, layer, std::max(0.0, shadow->radius) * impl_->scale / 2,
                                 shadow->offset.width * impl_->scale, shadow->offset.height * impl_->scale);
        cairo_restore(cr);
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
    drawHeld();
    if (pixelBounds && !pixelBounds->isFinite()) {
        refuse();
        saveClippedTo(std::nullopt);
    } else {
        saveClippedTo(pixelBounds);
    }
    cairo_push_group(impl_->cr);
    // A group cairo could not make (out of memory) is no layer: the canvas starts afresh at once,
    // before any drawing goes where it cannot be composited.
    if (cairo_status(impl_->cr) != CAIRO_STATUS_SUCCESS) {
        recover();
        return;
    }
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
    drawHeld();
    picture.drawHeld();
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
    drawHeld();
    // Each is drawn into a layer of its own. A drawing that made the canvas start afresh (recover)
    // took the layer with the old context: nothing to pop, and nothing to mask.
    auto capture = [&](const std::function<void(Canvas&)>& draw) {
        const std::size_t context = impl_->freshContexts;
        beginTransparencyLayer(1, BlendMode::normal, pixelBounds);
        if (impl_->freshContexts == context) draw(*this);
        return impl_->freshContexts == context ? Group(static_cast<cairo_pattern_t*>(popLayer())) : nullptr;
    };
    const Group drawn = capture(content);
    if (!drawn) return;
    const Group alpha = capture(mask);
    if (!alpha) return;
    withEffects(std::nullopt, [&] {
        cairo_t* cr = impl_->cr;
        cairo_save(cr);
        cairo_set_source(cr, drawn.get());
        cairo_mask(cr, alpha.get());
        cairo_restore(cr);
    });
}

}  // namespace platform
