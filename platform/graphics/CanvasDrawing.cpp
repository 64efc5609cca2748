/*
 * Draws paths, strokes, pictures and text on the canvas's cairo context. A drawing call turns down
 * input that is not finite, returns early when nothing could show, and then settles the held
 * cover: it adds to it, replaces it, or has it drawn before new pixels go on top. The cairo
 * operations then run inside withEffects, which is given the drawing's bounds in pixels and
 * applies the shadow in force. Some strokes and template pictures take a shorter way through
 * results kept per thread, and fall back to plain cairo when those cannot serve.
 */
#include "platform/graphics/Canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <variant>

#include "platform/graphics/CairoPath.hpp"
#include "platform/graphics/CanvasImpl.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/KeptGradientStrokes.hpp"
#include "platform/graphics/KeptTemplateMasks.hpp"
#include "platform/graphics/TextLayout.hpp"

// Shapes, text and images, each drawn with the shadow in force.

namespace platform {

using namespace canvas_detail;

namespace {

// Scales the image by one factor and centres it in the rectangle. A 100 × 50 image in 200 × 200
// has ratios 2 and 4: aspectFit takes 2 and gives 200 × 100, any other mode but stretch takes 4
// and gives 400 × 200, from 100 left of the rectangle. drawImage does not clip to the rectangle,
// so that overflow is drawn. An image without a size gets the whole rectangle.
Rect fitted(const Rect& rect, Size image, ContentMode mode) {
    Rect r = rect.standardized();
    if (mode == ContentMode::stretch || image.width <= 0 || image.height <= 0) return r;
    double sx = r.width() / image.width, sy = r.height() / image.height;
    double s = mode == ContentMode::aspectFit ? std::min(sx, sy) : std::max(sx, sy);
    Size size{image.width * s, image.height * s};
    return {r.midX() - size.width / 2, r.midY() - size.height / 2, size.width, size.height};
}

}  // namespace

// Common end of fill and stroke. With a shadow in force addGeometry runs twice, once to measure
// and once to paint, so it must do no more than append the same path each time. The fill rule or
// stroke style has to be on the context already, since the extents depend on it.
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
        // Cairo gives the extents in user space; the transform turns them into pixels, as the
        // other callers of withEffects do.
        bounds = Rect(x0, y0, x1 - x0, y1 - y0).applying(impl_->state().ctm);
    }
    withEffects(bounds, [&] {
        cairo_save(cr);
        // "Draws before start / after end" turned off: keep only the half-planes past the ends.
        if (auto* linear = std::get_if<LinearGradientPaint>(&paint);
            linear && !(linear->start == linear->end) && (!linear->drawsBeforeStart || !linear->drawsAfterEnd)) {
            // d becomes the unit vector along the gradient and n the one across it. Equal ends
            // were ruled out above, so the division by the length holds.
            Point d = linear->end - linear->start;
            double len = std::hypot(d.x, d.y);
            d = d * (1 / len);
            Point n{-d.y, d.x};
            // A length that reaches past every canvas pixel from either end: the canvas's
            // diagonal, the way from the start to its centre, the gradient's length and one more.
            // On a 300 × 400 canvas, untransformed, with a gradient of length 100 starting at the
            // centre, it is 500 + 0 + 100 + 1 = 601. If the matrix has no inverse it stays 0, and
            // the clip is empty.
            double big = 0;
            if (auto inverse = impl_->state().ctm.inverted()) {
                Rect user = Rect(0, 0, impl_->width, impl_->height).applying(*inverse);
                big = std::hypot(user.width(), user.height()) + std::hypot(user.midX() - linear->start.x, user.midY() - linear->start.y) +
                      len + 1;
            }
            // Clips to a large quadrilateral with one edge through `from`, across the gradient,
            // reaching out along `inward`. Clips intersect, so with both ends turned off just the
            // band between start and end is left. The restore after painting takes them away.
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
    // A translucent colour over the whole canvas may just join the held cover, with no pixel
    // touched. An opaque one makes holdFill drop the cover instead, so the next line finds nothing
    // to draw beneath it.
    if (holdFill(path, paint, rule)) return;
    // Unlike the other drawings, a fill may leave the cover held, when its bounding box lies
    // inside one rectangle a blur has already set.
    drawHeldBeneath(path.boundingRect().applying(impl_->state().ctm));
    if (impl_->layers.empty()) {
        if (const auto device = deviceRectangle(path, impl_->state().ctm); device && holdsCanvas(*device, impl_->width, impl_->height)) {
            ++DrawingCounts::ofThisThread().wholeCanvasPasses;
        }
    }
    // Set outside paintShape's save, so it stays on the context; the half-plane clips use it too,
    // and a convex quadrilateral is the same under both rules.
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
    // Cairo puts the context in an error state for dashes that are all zero, so such a stroke
    // draws nothing. A pattern such as 0, 4 passes.
    bool allZero = !style.dash.empty() &&
                   std::all_of(style.dash.begin(), style.dash.end(), [](double v) { return v == 0; });
    if (!drawable() || path.isEmpty() || style.lineWidth == 0 || allZero) return;
    drawHeld();
    if (layKeptStroke(path, paint, style)) return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    // Must come before paintShape, which measures the stroke with this width, these joins and
    // these dashes when there is a shadow.
    applyStrokeStyle(cr, style);
    paintShape([&] { appendToCairo(cr, path); }, true, paint);
    cairo_restore(cr);
    // Comes after the restore, which belongs to the same context as the save. recover() may start
    // a fresh context, so `cr` must not be used past this point.
    recover();
}

// Tries to lay a gradient stroke from the kept ones straight into the canvas's bytes. On false the
// caller draws it through cairo.
bool Canvas::layKeptStroke(const Path& path, const Paint& paint, const StrokeStyle& style) {
    const auto* linear = std::get_if<LinearGradientPaint>(&paint);
    if (!linear || linear->gradient.solidColor() || linear->start == linear->end || !linear->drawsBeforeStart ||
        !linear->drawsAfterEnd) {
        return false;
    }
    const State& state = impl_->state();
    cairo_t* cr = impl_->cr;
    // The key says nothing of shadow, blend or layers, and the bytes go to the canvas's own
    // surface, so just a plain state drawing directly on that surface qualifies.
    if (state.shadow || state.blend != BlendMode::normal || !impl_->layers.empty() ||
        cairo_get_group_target(cr) != impl_->surface || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) {
        return false;
    }
    KeptGradientStrokes::Key key{impl_->width, impl_->height, {}, {}, path, style, *linear};
    // The clip in force as the kept stroke is worked out with it: one rectangle of whole pixels.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    key.transform = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // Cairo lists the clip in user space; the identity matrix makes that pixels. The matrix is put
    // back at once, before any return, as later drawing relies on it.
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &m);
    const bool oneRectangle = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1;
    if (oneRectangle) {
        const cairo_rectangle_t& r = list->rectangles[0];
        // Kept as left, top, right and bottom edges: x 10 with width 20 becomes 10 and 30. The
        // dirty rectangle below turns them back into a size.
        key.clip = {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)};
    }
    cairo_rectangle_list_destroy(list);
    if (!oneRectangle) return false;
    // Cairo must finish its pending drawing before the bytes are written directly, and be told
    // afterwards which pixels changed.
    cairo_surface_flush(impl_->surface);
    if (!KeptGradientStrokes::ofThisThread().lay(key, impl_->data, static_cast<std::size_t>(impl_->width) * 4)) return false;
    cairo_surface_mark_dirty_rectangle(impl_->surface, key.clip[0], key.clip[1], key.clip[2] - key.clip[0], key.clip[3] - key.clip[1]);
    return true;
}

void Canvas::drawImage(const Bitmap& image, const Rect& rect, ImageFilter filter, ContentMode mode, double opacity) {
    // A NaN opacity would pass both comparisons below and reach cairo as an alpha, so it is
    // refused here. An infinite one counts as fully opaque.
    if (!rect.isFinite() || std::isnan(opacity)) {
        refuse();
        return;
    }
    if (!drawable() || image.isEmpty() || opacity <= 0) return;
    Rect dest = fitted(rect, image.size(), mode);
    if (dest.width() <= 0 || dest.height() <= 0) return;
    const Bitmap::Box box = image.shownBox();
    if (box.isEmpty()) return;  // wholly transparent
    // Tried before drawHeld, because a new cover replaces the old one without that ever being
    // drawn. The cover records no opacity, so a faded picture cannot be held.
    if (opacity >= 1 && holdCover(image, dest, filter)) return;
    drawHeld();
    // A picture with transparent margins (a skeleton on nothing) is drawn within the box of its
    // pixels that show, one picture pixel (what a filter reaches) and one device pixel wider all
    // round, on whole device pixels: a clip that leaves out only transparent samples.
    std::optional<Rect> shown;
    const AffineTransform& ctm = impl_->state().ctm;
    if (ctm.b == 0 && ctm.c == 0 && impl_->layers.empty() && holdsCanvas(dest.applying(ctm), impl_->width, impl_->height)) {
        ++DrawingCounts::ofThisThread().wholeCanvasPasses;
    }
    const int width = image.pixelWidth(), height = image.pixelHeight();
    if ((box.left > 0 || box.top > 0 || box.right < width || box.bottom < height) && ctm.b == 0 && ctm.c == 0) {
        // For a 100 × 100 picture drawn over 200 × 200 at the origin, untransformed, with showing
        // pixels from 10 to 30, sx is 2: the reach runs from 18 to 62, and the extra device pixel
        // makes it 17 to 63.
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
            // The box is in device pixels, so it is clipped under the identity matrix.
            // applyMatrix() has to follow, as `dest` below is in user units.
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
            // cairo_paint_with_alpha covers the whole clip, so the rectangle is made the clip
            // first.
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
    // The paint below is not confined to a rectangle. Under a mode such as copy it would also
    // clear the canvas beyond the image, so other modes go to drawImage, which fills a rectangle.
    if (impl_->state().blend != BlendMode::normal) {
        drawImage(image, rect, filter);
        return;
    }
    const Rect dest = rect.standardized();
    if (!drawable() || image.isEmpty()) return;
    // Far below a pixel nothing shows, and the image's matrix could no longer be inverted.
    const Rect device = dest.applying(impl_->state().ctm);
    constexpr double kSmallest = 1.0 / 256;
    // Written as a negated comparison so that NaN returns too. A sprite 1 unit wide under a scale
    // of 0.001 is 0.001 pixels, below 1/256, and is skipped.
    if (!(device.width() >= kSmallest) || !(device.height() >= kSmallest)) return;
    drawHeld();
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

// Paints through the image's alpha in one of three ways, the first that can serve: a kept picture
// already in the colour, a kept mask with the paint as source, or cairo's own masking with the
// pattern.
void Canvas::drawTemplateImage(const Bitmap& image, const Rect& rect, const Paint& paint, ImageFilter filter) {
    if (!rect.isFinite() || !finite(paint)) {
        refuse();
        return;
    }
    Rect dest = rect.standardized();
    if (!drawable() || image.isEmpty() || dest.width() <= 0 || dest.height() <= 0) return;
    drawHeld();
    cairo_t* cr = impl_->cr;
    // Drawn pixel for pixel (a template rendered at the canvas's scale), the picture is sampled from a
    // copy with its edges repeated round it: the same bytes, by Pixman's fast path. At other scales
    // Cairo's sampling of the moved copy may round a few pixels a level apart, so not there.
    const AffineTransform& ctm = impl_->state().ctm;
    // A 40 × 40 pixel image over 20 × 20 units at scale 2 qualifies, as 20 × 2 is 40. The equality
    // is exact, and a flipped axis fails it.
    const bool pixelForPixel = ctm.b == 0 && ctm.c == 0 && static_cast<double>(image.pixelWidth()) == dest.width() * ctm.a &&
                               static_cast<double>(image.pixelHeight()) == dest.height() * ctm.d;
    cairo_pattern_t* pattern = imagePattern(image, dest, filter, pixelForPixel);
    withEffects(dest.applying(impl_->state().ctm), [&] {
        cairo_save(cr);
        cairo_save(cr);  // without the rectangle's clip, for a tinted picture
        cairo_new_path(cr);
        cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
        cairo_clip(cr);
        setSource(paint);
        // Both come from this thread's kept masks and are not destroyed here, unlike the pattern
        // this method made.
        cairo_surface_t* sampled = nullptr;
        cairo_surface_t* tinted = nullptr;
        Point tintedAt;
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            double ox = 0, oy = 0, x0, y0, x1, y1;
            // A layer's surface may begin elsewhere than the canvas; the offset leads from device
            // pixels to its own. For a group starting at pixel 100 it is -100, so a clip edge at
            // 130 is column 30.
            cairo_surface_get_device_offset(target, &ox, &oy);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
            cairo_restore(cr);
            const int right = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(x1 + ox)));
            const int bottom = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(y1 + oy)));
            if (x1 > x0 && y1 > y0 && right > 0 && bottom > 0) {
                // The paint is not part of the key, so one mask serves several colours; the colour
                // is handed to tinted() separately.
                const KeptTemplateMasks::Key key{image.data(), image.pixelWidth(), image.pixelHeight(), filter,
                                                 {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0},
                                                 {dest.minX(), dest.minY(), dest.width(), dest.height()},
                                                 {ox, oy}, right, bottom};
                sampled = KeptTemplateMasks::ofThisThread().mask(key, image, pattern);
                // A colour painted over plain pixels: the painted picture, kept, composited as it is
                // (the masking through a clip that is not on whole pixels is the costly part).
                const auto* color = std::get_if<Color>(&paint);
                if (sampled && color && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER) {
                    const std::array<int, 4> box{static_cast<int>(std::floor(x0 + ox)), static_cast<int>(std::floor(y0 + oy)), right, bottom};
                    if (box[2] > box[0] && box[3] > box[1]) {
                        tinted = KeptTemplateMasks::ofThisThread().tinted(key, {color->red, color->green, color->blue, color->alpha}, box);
                        // Taken back from the surface's pixels to device pixels: column 30 with an
                        // offset of -100 is 130 again.
                        tintedAt = {box[0] - ox, box[1] - oy};
                    }
                }
            }
        }
        if (tinted) {
            // Returns to the state before the rectangle's clip, then saves again so that the two
            // restores at the end still match.
            cairo_restore(cr);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, tinted, tintedAt.x, tintedAt.y);
            cairo_paint(cr);
        } else if (sampled) {
            // Cairo fixed the source to the matrix in force when it was set, so the identity
            // matrix places the mask in pixels without moving a gradient.
            cairo_identity_matrix(cr);
            cairo_mask_surface(cr, sampled, 0, 0);
        } else {
            cairo_mask(cr, pattern);
        }
        cairo_restore(cr);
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
    drawHeld();
    cairo_t* cr = impl_->cr;
    Size size = text.size();
    std::optional<Rect> bounds;
    // Glyphs can reach outside their layout box, so the shadow's bounds grow by the text's height
    // on each side: 80 × 20 at (10, 10) gives x from -10 to 110 and y from -10 to 50.
    if (impl_->state().shadow) bounds = Rect(origin, size).insetBy(-size.height, -size.height).applying(impl_->state().ctm);
    withEffects(bounds, [&] {
        cairo_save(cr);
        if (std::holds_alternative<Color>(paint)) {
            setSource(paint);
            text.show(cr, origin);
        } else {
            // Gradient text: the glyphs become a mask for the paint.
            cairo_push_group(cr);
            // cairo_mask uses just the alpha of the group, so any opaque colour would do.
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            text.show(cr, origin);
            cairo_pattern_t* glyphs = cairo_pop_group(cr);
            // Set after the group is popped, since popping brings back the source from before the
            // push.
            setSource(paint);
            cairo_mask(cr, glyphs);
            cairo_pattern_destroy(glyphs);
        }
        cairo_restore(cr);
    });
}

}  // namespace platform
