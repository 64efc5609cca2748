#include "platform/ui/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "platform/graphics/PixelRect.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/CutOut.hpp"
#include "platform/ui/DisplayListTree.hpp"
#include "platform/ui/GroupAreas.hpp"
#include "platform/ui/OpaqueCover.hpp"
#include "platform/ui/PixelPlacement.hpp"

namespace platform {

namespace {
using Kind = DisplayItem::Kind;

bool isPaintedLeaf(Kind k) { return k == Kind::fill || k == Kind::stroke || k == Kind::text || k == Kind::image; }

// The one fill, stroke, picture or text the push at `push` holds, perhaps inside transforms and clips.
const DisplayItem* loneLeafIn(const DisplayListTree& tree, std::size_t push) {
    for (;;) {
        auto inside = tree.children(push + 1, tree.end(push));
        if (inside.size() != 1) return nullptr;
        const DisplayItem& item = tree[inside.front()];
        if (isPaintedLeaf(item.kind)) return &item;
        if (item.kind != Kind::pushTransform && item.kind != Kind::pushClip) return nullptr;
        push = inside.front();
    }
}

// The paint drawn with an opacity on top: the alpha of every colour multiplied.
Paint faded(const Paint& paint, double opacity) {
    if (opacity >= 1) return paint;
    auto fade = [opacity](const Gradient& g) {
        std::vector<GradientStop> stops = g.stops();
        for (auto& stop : stops) stop.color = stop.color.opacity(opacity);
        return Gradient(std::move(stops));
    };
    if (const auto* c = std::get_if<Color>(&paint)) return c->opacity(opacity);
    if (const auto* l = std::get_if<LinearGradientPaint>(&paint)) {
        LinearGradientPaint out = *l;
        out.gradient = fade(l->gradient);
        return out;
    }
    AngularGradientPaint out = std::get<AngularGradientPaint>(paint);
    out.gradient = fade(out.gradient);
    return out;
}

void drawCutOut(const CutOut& cut, double opacity, Canvas& canvas) {
    // One even-odd fill of the rectangle with the hole inside it: each pixel gets the rectangle's
    // coverage less the hole's, as the group would hold it.
    canvas.save();
    canvas.concatenate(cut.leafToGroup);
    canvas.fill(cut.area, faded(cut.paint, std::clamp(opacity, 0.0, 1.0)), FillRule::evenOdd);
    canvas.restore();
}
}  // namespace

void Renderer::render(const DisplayList& list, Canvas& canvas) {
    const DisplayListTree tree(list.items());
    const auto& items = list.items();
    // A frame that ended by an exception (running out) left its nesting where it was: each starts
    // from the top.
    drawingKept_ = false;
    motionOff_ = 0;
    movingAround_ = 0;
    movingSource_ = nullptr;
    movingMoment_ = 0;
    leafOpacity_ = 1;
    coveredBefore_ = cover(tree, canvas).value_or(0);
    kept_.beginFrame();
    motion_.beginFrame();
    svgPlaces_.beginRender();
    resting_ = canvas.transformToPixels();
    std::size_t i = 0;
    while (i < items.size()) {
        i = run(tree, i, canvas);
        ++i;  // an unbalanced pop or mask marker at the top level is skipped
    }
    coveredBefore_ = 0;
}

void Renderer::renderMoved(const DisplayList& list, Size moved, const void* source, Canvas& canvas) {
    DisplayList wrapped;
    wrapped.items().reserve(list.items().size() + 2);
    DisplayListBuilder builder(wrapped);
    builder.pushMotion(AffineTransform::identity(), AffineTransform::translation(-moved.width, -moved.height), source);
    wrapped.items().insert(wrapped.items().end(), list.items().begin(), list.items().end());
    builder.pop();
    render(wrapped, canvas);
}

void Renderer::letGoOfPictures() {
    kept_.clear();
    motion_.clear();
}

bool Renderer::paintsEveryPixel(const DisplayList& list, const Canvas& canvas) const {
    return cover(DisplayListTree(list.items()), canvas).has_value();
}

std::optional<std::size_t> Renderer::cover(const DisplayListTree& tree, const Canvas& canvas) const {
    return groups_ == Groups::bounded ? OpaqueCover::lastIn(tree, canvas) : std::nullopt;
}

std::optional<Rect> Renderer::groupBounds(const DisplayListTree& tree, std::size_t index, const Canvas& canvas) const {
    return groups_ == Groups::bounded ? GroupAreas::bounds(tree, index, canvas) : std::nullopt;
}

bool Renderer::drawKept(const DisplayListTree& tree, std::size_t push, double opacity, BlendMode mode,
                        const std::optional<std::vector<Rect>>& areas, Canvas& canvas) {
    // Below this many pixels drawing a group costs little more than compositing it.
    constexpr long long kLeastKeptPixels = 256 * 256;
    if (groups_ != Groups::bounded || drawingKept_ || !std::isfinite(opacity)) return false;
    for (std::size_t k = push; k <= tree.end(push) && k < tree.items().size(); ++k) {
        if (tree[k].kind == Kind::custom) return false;  // draws what the list does not show
    }
    PixelRect bounds;
    if (areas) {
        for (const Rect& a : *areas) bounds = bounds.unionWith(PixelRect::covering(a));
    } else {
        bounds = {0, 0, canvas.pixelWidth(), canvas.pixelHeight()};
    }
    if (bounds.area() < kLeastKeptPixels) return false;
    const AffineTransform toPixels = canvas.transformToPixels();
    const KeptGroups::Use use = kept_.use(tree, push, toPixels, canvas.scale(), bounds);
    if (!use.picture) return false;
    if (use.fresh) {
        // The whole group, whatever the clip: later frames composite any part of it.
        Canvas& picture = *use.picture;
        const double toPoints = 1 / canvas.scale();
        picture.save();
        picture.concatenate(toPixels.concatenating(AffineTransform::translation(-bounds.x0, -bounds.y0))
                                .concatenating(AffineTransform::scale(toPoints, toPoints)));
        drawingKept_ = true;
        try {
            run(tree, push + 1, picture);
        } catch (...) {
            kept_.forget(&picture);  // the next frame starts its nesting afresh
            throw;
        }
        drawingKept_ = false;
        picture.restore();
    }
    if (!areas) {
        canvas.drawLayer(*use.picture, bounds.x0, bounds.y0, opacity, mode);
        return true;
    }
    for (const Rect& area : *areas) canvas.drawLayer(*use.picture, bounds.x0, bounds.y0, opacity, mode, area);
    return true;
}

std::size_t Renderer::run(const DisplayListTree& tree, std::size_t index, Canvas& canvas) {
    const auto& items = tree.items();
    std::size_t i = index;
    while (i < items.size()) {
        if (items[i].kind == Kind::pop || items[i].kind == Kind::maskContent) return i;
        i = drawItem(tree, i, canvas);
        if (i >= items.size()) return i;
        ++i;
    }
    return i;
}

std::size_t Renderer::drawItem(const DisplayListTree& tree, std::size_t i, Canvas& canvas) {
    const auto& items = tree.items();
    const DisplayItem& item = items[i];
    if (i < coveredBefore_) {
        // Painted over whole by a later item: none of it would show.
        if (isPaintedLeaf(item.kind) || item.kind == Kind::svg) return i;
        if (item.kind == Kind::pushLayer || item.kind == Kind::pushShadow || item.kind == Kind::pushMask ||
            item.kind == Kind::pushProjection) {
            return tree.end(i);
        }
    }
    switch (item.kind) {
        case Kind::pop:
        case Kind::maskContent: return i;
        case Kind::pushTransform: {
            canvas.save();
            canvas.concatenate(item.transform);
            const AffineTransform outerResting = resting_;
            resting_ = (item.inMotion ? item.resting : item.transform).concatenating(resting_);
            const bool away = item.inMotion && !(item.transform == item.resting);
            movingAround_ += away;
            const void* outerSource = movingSource_;
            const std::uint64_t outerMoment = movingMoment_;
            if (away) {
                movingSource_ = item.drawingSource;
                movingMoment_ = item.drawingVersion;
            }
            i = item.inMotion && drawMoving(tree, i, canvas) ? tree.end(i) : run(tree, i + 1, canvas);
            movingSource_ = outerSource;
            movingMoment_ = outerMoment;
            movingAround_ -= away;
            resting_ = outerResting;
            canvas.restore();
            return i;
        }
        case Kind::pushClip:
            canvas.save();
            canvas.clip(item.path, item.rule);
            i = run(tree, i + 1, canvas);
            canvas.restore();
            return i;
        case Kind::pushLayer: {
            if (item.inMotion && drawMoving(tree, i, canvas)) return tree.end(i);
            // A compositing group alone in a group adds nothing: its content is drawn in the outer one.
            std::size_t content = i;
            while (groups_ == Groups::bounded) {
                auto inside = tree.children(content + 1, tree.end(content));
                if (inside.size() != 1 || tree[inside[0]].kind != Kind::pushLayer ||
                    tree[inside[0]].blendMode != BlendMode::normal || !(tree[inside[0]].opacity >= 1)) {
                    break;
                }
                content = inside[0];
            }
            std::size_t last = i;
            if (groups_ == Groups::bounded && item.blendMode == BlendMode::normal && std::isfinite(item.opacity)) {
                // One leaf with an opacity is the leaf drawn fainter: the group would hold just it.
                if (loneLeafIn(tree, content)) {
                    leafOpacity_ = std::clamp(item.opacity, 0.0, 1.0);
                    last = run(tree, content + 1, canvas);
                    leafOpacity_ = 1;
                    return content == i ? last : tree.end(i);
                }
                if (auto cut = CutOut::in(tree, content, canvas.transformToPixels())) {
                    drawCutOut(*cut, item.opacity, canvas);
                    return tree.end(i);
                }
            }
            auto areas =
                groups_ == Groups::bounded ? GroupAreas::ofLayer(tree, content, item.blendMode, canvas) : std::nullopt;
            if (drawKept(tree, content, item.opacity, item.blendMode, areas, canvas)) return tree.end(i);
            if (!areas) {
                canvas.beginTransparencyLayer(item.opacity, item.blendMode);
                last = run(tree, content + 1, canvas);
                canvas.endTransparencyLayer();
            }
            // Each area apart is a group of its own: a pixel's group value needs only what lies on it.
            for (const Rect& area : areas ? *areas : std::vector<Rect>{}) {
                canvas.beginTransparencyLayer(item.opacity, item.blendMode, area);
                last = run(tree, content + 1, canvas);
                canvas.endTransparencyLayer();
            }
            return content == i && last != i ? last : tree.end(i);
        }
        case Kind::pushShadow:
            canvas.save();
            canvas.setShadow(Shadow{std::get<Color>(item.paint), item.radius, item.offset});
            canvas.beginTransparencyLayer(1, BlendMode::normal, groupBounds(tree, i, canvas));
            i = run(tree, i + 1, canvas);
            canvas.endTransparencyLayer();
            canvas.restore();
            return i;
        case Kind::pushProjection: {
            // The content may not be drawn at all (edge-on). Drawn into another canvas, what moves
            // inside it is drawn as it is.
            auto content = [&](Canvas& c) {
                ++motionOff_;
                run(tree, i + 1, c);
                --motionOff_;
            };
            const bool kept = motionOff_ == 0 && !drawingKept_ && groups_ == Groups::bounded && motion_.drawProjected(tree, i, movingAround_ > 0, canvas, content);
            if (!kept) canvas.drawProjected(content, item.projection, item.rect);
            return tree.end(i);
        }
        case Kind::pushMask: {
            const std::size_t end = tree.end(i);
            std::size_t marker = end;
            for (std::size_t c : tree.children(i + 1, end)) {
                if (items[c].kind == Kind::maskContent) {
                    marker = c;
                    break;
                }
            }
            canvas.drawMasked([&](Canvas& c) { run(tree, i + 1, c); },
                              [&](Canvas& c) {
                                  if (marker < end) run(tree, marker + 1, c);
                              },
                              groupBounds(tree, i, canvas));
            return end;
        }
        case Kind::fill: canvas.fill(item.path, faded(item.paint, leafOpacity_), item.rule); break;
        case Kind::stroke: canvas.stroke(item.path, faded(item.paint, leafOpacity_), item.stroke); break;
        case Kind::text:
            if (item.text) canvas.drawText(*item.text, item.origin, faded(item.paint, leafOpacity_));
            break;
        case Kind::image: drawImage(item, canvas); break;
        case Kind::svg: drawSvg(item, canvas); break;
        case Kind::custom:
            if (item.draw) {
                canvas.save();
                item.draw(canvas);
                canvas.restore();
            }
            break;
    }
    return i;
}

bool Renderer::drawMoving(const DisplayListTree& tree, std::size_t push, Canvas& canvas) {
    if (motionOff_ > 0 || drawingKept_ || groups_ != Groups::bounded || push < coveredBefore_) return false;
    const auto moving = MotionPictures::movingContent(tree, push);
    if (!moving) return false;
    // Drawn alone into the picture: the opacity of a layer round a lone leaf goes to the picture.
    const double leafOpacity = std::exchange(leafOpacity_, 1);
    ++motionOff_;
    const bool drawn = motion_.drawMoving(tree, moving->push, tree[push].drawingSource, tree[push].drawingVersion, resting_,
                                          moving->opacity * leafOpacity, canvas,
                                          [&](Canvas& picture) { run(tree, moving->push + 1, picture); });
    --motionOff_;
    leafOpacity_ = leafOpacity;
    return drawn;
}

void Renderer::drawImage(const DisplayItem& item, Canvas& canvas) {
    if (item.templateImage) {
        canvas.drawTemplateImage(item.bitmap, item.rect, faded(item.paint, leafOpacity_), item.filter);
        return;
    }
    const AffineTransform t = canvas.transformToPixels();
    const auto pixels = PixelPlacement::ofPicture(item, t);
    const auto inverse = t.inverted();
    if (!pixels || !inverse) {
        canvas.drawImage(item.bitmap, item.rect, item.filter, ContentMode::stretch, leafOpacity_);
        return;
    }
    // On whole pixels, scaled straight into the canvas: one pass, over only the pixels the clip lets
    // through (a camera picture in a damaged frame costs what the damage covers).
    canvas.save();
    canvas.concatenate(*inverse);
    canvas.drawImage(item.bitmap, *pixels, item.filter, ContentMode::stretch, leafOpacity_);
    canvas.restore();
}

void Renderer::drawSvg(const DisplayItem& item, Canvas& canvas) {
    if (!item.svgImage) return;
    const SvgImage& svg = *item.svgImage;
    Size natural = svg.intrinsicSize();
    if (natural.width <= 0 || natural.height <= 0 || item.rect.isEmpty()) return;
    double sx = item.rect.width() / natural.width;
    double sy = item.rect.height() / natural.height;
    // Moving (a card scaling in, a page sliding), its rendering at its resting size moves with it:
    // librsvg draws it once for the motion, not in every frame. Seen first, standing still (a motion
    // that waits) and at rest, it is drawn as it is.
    const AffineTransform toPixels = canvas.transformToPixels();
    const bool moving = movingAround_ > 0 && motionOff_ == 0 &&
                        svgPlaces_.movedSinceTheMomentBefore(svg, item.rect, toPixels, movingSource_, movingMoment_);
    const AffineTransform& sizedBy = moving ? resting_ : toPixels;
    const double pixelScale = std::max(std::hypot(sizedBy.a, sizedBy.b), std::hypot(sizedBy.c, sizedBy.d));
    if (item.templateImage) {
        Bitmap mask = svg.render(natural, std::max(1.0, pixelScale * std::max(sx, sy)));
        canvas.drawTemplateImage(mask, item.rect, item.paint);
        return;
    }
    if (moving) {
        canvas.drawImage(svg.render(natural, std::max(1.0, pixelScale * std::max(sx, sy))), item.rect);
        return;
    }
    // Stretched to the rectangle (the SVG itself keeps its aspect ratio when drawn).
    canvas.save();
    canvas.translate(item.rect.minX(), item.rect.minY());
    canvas.scaleBy(sx, sy);
    svg.draw(canvas, Rect(0, 0, natural.width, natural.height));
    canvas.restore();
}

}  // namespace platform
