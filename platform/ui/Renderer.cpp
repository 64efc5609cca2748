#include "platform/ui/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/graphics/PixelRegion.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/DisplayListTree.hpp"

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

// The rectangle in pixels that a path of four sides along the axes (through `toPixels`) covers.
std::optional<Rect> pixelRectangle(const Path& path, const AffineTransform& toPixels) {
    const auto& corners = path.elements();
    if (corners.size() != 5 || corners[0].kind != Path::ElementKind::move || corners[4].kind != Path::ElementKind::close) {
        return std::nullopt;
    }
    const Rect area = path.boundingRect().applying(toPixels);
    for (int k = 0; k < 4; ++k) {
        if (k > 0 && corners[k].kind != Path::ElementKind::line) return std::nullopt;
        Point a = corners[k].points[0].applying(toPixels), b = corners[(k + 1) % 4].points[0].applying(toPixels);
        bool onCorner = (std::abs(a.x - area.minX()) < 1e-9 || std::abs(a.x - area.maxX()) < 1e-9) &&
                        (std::abs(a.y - area.minY()) < 1e-9 || std::abs(a.y - area.maxY()) < 1e-9);
        bool alongSide = std::abs(a.x - b.x) < 1e-9 || std::abs(a.y - b.y) < 1e-9;
        if (!onCorner || !alongSide) return std::nullopt;
    }
    return area;
}

// Where a picture lands on whole pixels (origin and size rounded), when it is drawn axis-aligned and
// scaled; none when the canvas draws it as it falls.
std::optional<Rect> wholePixelRect(const DisplayItem& item, const AffineTransform& t) {
    if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) return std::nullopt;
    const long width = std::lround(item.rect.width() * t.a);
    const long height = std::lround(item.rect.height() * t.d);
    if (width <= 0 || height <= 0 || (width == item.bitmap.pixelWidth() && height == item.bitmap.pixelHeight())) {
        return std::nullopt;
    }
    return Rect(std::round(item.rect.minX() * t.a + t.tx), std::round(item.rect.minY() * t.d + t.ty), static_cast<double>(width),
                static_cast<double>(height));
}

// The fill the item at `index` is, perhaps inside transforms; `toOutside` takes the transforms on.
const DisplayItem* fillIn(const DisplayListTree& tree, std::size_t index, AffineTransform& toOutside) {
    for (;;) {
        const DisplayItem& item = tree[index];
        if (item.kind == Kind::fill) return &item;
        if (item.kind != Kind::pushTransform) return nullptr;
        auto inside = tree.children(index + 1, tree.end(index));
        if (inside.size() != 1) return nullptr;
        toOutside = item.transform.concatenating(toOutside);
        index = inside.front();
    }
}

// True when the path is one subpath whose points (curve controls included) turn one way, once
// round: a convex outline (or one with no inside at all).
bool isConvexOutline(const Path& path) {
    std::vector<Point> points;
    for (const auto& e : path.elements()) {
        if (e.kind == Path::ElementKind::move && !points.empty()) return false;
        int count = e.kind == Path::ElementKind::cubicCurve ? 3 : e.kind == Path::ElementKind::quadCurve ? 2
                    : e.kind == Path::ElementKind::close                                                ? 0
                                                                                                        : 1;
        for (int k = 0; k < count; ++k) {
            if (points.empty() || !(points.back() == e.points[k])) points.push_back(e.points[k]);
        }
    }
    while (points.size() > 1 && points.front() == points.back()) points.pop_back();
    if (points.size() < 3) return true;  // no inside at all
    double turning = 0;
    int sign = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        Point a = points[k], b = points[(k + 1) % points.size()], c = points[(k + 2) % points.size()];
        Point u = b - a, v = c - b;
        double cross = u.x * v.y - u.y * v.x;
        if (cross != 0) {
            int s = cross > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return false;
            sign = s;
        }
        turning += std::atan2(cross, u.x * v.x + u.y * v.y);
    }
    return std::abs(std::abs(turning) - 2 * std::numbers::pi) < 1e-6;
}

// True when the path's inside has winding ±1 everywhere under its rule: so the outside of its fill
// is the even-odd inside of it with a rectangle around. Even-odd fills always; non-zero fills of a
// convex outline.
bool hasSimpleInside(const Path& path, FillRule rule) { return rule == FillRule::evenOdd || isConvexOutline(path); }

// Pixels the group at `push` ends up holding nothing in: those its last item, a destination-out
// layer of one opaque fill of a convex outline, erases whole. Nothing it holds need be drawn there.
std::vector<PixelRect> erasedPixels(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels) {
    auto inside = tree.children(push + 1, tree.end(push));
    if (inside.size() < 2) return {};
    const DisplayItem& layer = tree[inside.back()];
    if (layer.kind != Kind::pushLayer || layer.blendMode != BlendMode::destinationOut || !(layer.opacity >= 1)) return {};
    auto held = tree.children(inside.back() + 1, tree.end(inside.back()));
    AffineTransform holeToGroup = AffineTransform::identity();
    const DisplayItem* hole = held.size() == 1 ? fillIn(tree, held[0], holeToGroup) : nullptr;
    const auto* color = hole ? std::get_if<Color>(&hole->paint) : nullptr;
    if (!color || !color->isOpaque() || !isConvexOutline(hole->path)) return {};
    return PixelRegion::wholePixelsInside(hole->path.transformed(holeToGroup.concatenating(toPixels)));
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
}  // namespace

void Renderer::render(const DisplayList& list, Canvas& canvas) {
    const DisplayListTree tree(list.items());
    const auto& items = list.items();
    coveredBefore_ = cover(tree, canvas).value_or(0);
    kept_.beginFrame();
    motion_.beginFrame();
    // An illustration not drawn for a few renderings has stopped moving or left.
    ++renders_;
    std::erase_if(svgPlaces_, [this](const SvgPlace& p) { return renders_ - p.lastRender > 4; });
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
    if (groups_ != Groups::bounded || !tree.isWellFormed()) return std::nullopt;
    const double width = canvas.pixelWidth(), height = canvas.pixelHeight();
    auto holdsCanvas = [&](const std::optional<Rect>& r) {
        return r && r->minX() <= 0 && r->minY() <= 0 && r->maxX() >= width && r->maxY() >= height;
    };
    std::optional<std::size_t> found;
    auto walk = [&](auto& self, std::size_t from, std::size_t to, const AffineTransform& toPixels, bool clipHolds) -> void {
        for (std::size_t i : tree.children(from, to)) {
            const DisplayItem& item = tree[i];
            if (item.kind == Kind::pushTransform) {
                self(self, i + 1, tree.end(i), item.transform.concatenating(toPixels), clipHolds);
            } else if (item.kind == Kind::pushClip) {
                self(self, i + 1, tree.end(i), toPixels, clipHolds && holdsCanvas(pixelRectangle(item.path, toPixels)));
            } else if (item.kind == Kind::fill && clipHolds) {
                const auto* color = std::get_if<Color>(&item.paint);
                if (color && color->isOpaque() && holdsCanvas(pixelRectangle(item.path, toPixels))) found = i;
            } else if (item.kind == Kind::custom && clipHolds && item.opaque) {
                if (holdsCanvas(pixelRectangle(Path::rect(item.rect), toPixels))) found = i;
            } else if (item.kind == Kind::image && clipHolds && !item.templateImage) {
                if (holdsCanvas(wholePixelRect(item, toPixels)) && item.bitmap.isOpaque()) found = i;
            }
        }
    };
    walk(walk, 0, tree.items().size(), canvas.transformToPixels(), true);
    return found;
}

std::optional<Rect> Renderer::groupBounds(const DisplayListTree& tree, std::size_t index, const Canvas& canvas) const {
    if (groups_ == Groups::wholeCanvas) return std::nullopt;
    const PixelRect whole{0, 0, canvas.pixelWidth(), canvas.pixelHeight()};
    // What the group holds: a shadow's reach lies outside its layer.
    PixelRect reach = tree.childrenExtent(index, {canvas.transformToPixels(), whole}, canvas.scale());
    if (tree[index].kind == Kind::pushLayer && DisplayListTree::isUnbounded(tree[index].blendMode)) reach = whole;
    if (reach == whole) return std::nullopt;
    return Rect(reach.x0, reach.y0, reach.x1 - reach.x0, reach.y1 - reach.y0);
}

std::optional<std::vector<Rect>> Renderer::layerAreas(const DisplayListTree& tree, std::size_t index, BlendMode mode,
                                                      const Canvas& canvas) const {
    if (groups_ == Groups::wholeCanvas || DisplayListTree::isUnbounded(mode)) return std::nullopt;
    constexpr std::size_t kMostPieces = 16, kMostAreas = 8, kMostAreasRoundAHole = 12;
    const PixelRect whole{0, 0, canvas.pixelWidth(), canvas.pixelHeight()};
    std::vector<PixelRect> pieces;
    PixelRect all;
    std::vector<PixelRect> areas;
    if (tree.childrenPieces(index, {canvas.transformToPixels(), whole}, canvas.scale(), kMostPieces, pieces)) {
        for (const auto& p : pieces) all = all.unionWith(p);
        areas = PixelRegion::apart(pieces, kMostAreas);
    } else {
        all = tree.childrenExtent(index, {canvas.transformToPixels(), whole}, canvas.scale());
    }
    // Where a hole at the end of the group erases whole pixels, the group is drawn round it: unless
    // what it holds reads the pixels around (a shadow's blur, custom drawing).
    bool readsAround = false;
    for (std::size_t k = index; k <= tree.end(index) && k < tree.items().size(); ++k) {
        readsAround = readsAround || tree[k].kind == Kind::pushShadow || tree[k].kind == Kind::custom;
    }
    if (!readsAround) {
        std::vector<PixelRect> left = areas.empty() ? std::vector<PixelRect>{all} : areas;
        for (const PixelRect& erased : erasedPixels(tree, index, canvas.transformToPixels())) left = PixelRegion::without(left, erased);
        if (left.empty()) return std::vector<Rect>{};  // erased whole: the group shows nothing
        if (left.size() <= kMostAreasRoundAHole) areas = std::move(left);
    }
    // Apart only when that saves a good part of the surface (each area replays the group's content).
    long long covered = 0;
    for (const auto& a : areas) covered += a.area();
    if (areas.empty() || covered * 4 > all.area() * 3) areas.assign(1, all);
    if (all.isEmpty()) areas.clear();
    if (areas.size() == 1 && areas[0] == whole) return std::nullopt;
    std::vector<Rect> out;
    for (const auto& a : areas) out.emplace_back(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
    return out;
}

std::optional<Renderer::CutOut> Renderer::cutOut(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels) const {
    auto inside = tree.children(push + 1, tree.end(push));
    if (inside.size() != 2) return std::nullopt;
    // First a fill of a rectangle, axis-aligned on the canvas.
    AffineTransform leafToGroup = AffineTransform::identity();
    const DisplayItem* leaf = fillIn(tree, inside[0], leafToGroup);
    if (!leaf) return std::nullopt;
    const auto rectangle = pixelRectangle(leaf->path, leafToGroup.concatenating(toPixels));
    if (!rectangle) return std::nullopt;
    const Rect area = *rectangle;
    // Then one destination-out layer holding an opaque fill, a pixel and more inside the rectangle:
    // no pixel lies on both outlines, so the rows the rasterizer samples are the same as for each alone.
    const DisplayItem& layer = tree[inside[1]];
    if (layer.kind != Kind::pushLayer || layer.blendMode != BlendMode::destinationOut || !(layer.opacity >= 1)) return std::nullopt;
    auto held = tree.children(inside[1] + 1, tree.end(inside[1]));
    AffineTransform holeToGroup = AffineTransform::identity();
    const DisplayItem* hole = held.size() == 1 ? fillIn(tree, held[0], holeToGroup) : nullptr;
    const auto* color = hole ? std::get_if<Color>(&hole->paint) : nullptr;
    auto groupToLeaf = leafToGroup.inverted();
    if (!color || !color->isOpaque() || !hasSimpleInside(hole->path, hole->rule) || !groupToLeaf) return std::nullopt;
    const Rect reach = hole->path.boundingRect().applying(holeToGroup.concatenating(toPixels)).insetBy(-1, -1);
    const Rect solid = area.insetBy(1, 1);
    if (reach.minX() < solid.minX() || reach.minY() < solid.minY() || reach.maxX() > solid.maxX() || reach.maxY() > solid.maxY()) {
        return std::nullopt;
    }
    CutOut out{leaf->path, leaf->paint, leafToGroup};
    out.area.addPath(hole->path, holeToGroup.concatenating(*groupToLeaf));
    return out;
}

void Renderer::drawCutOut(const CutOut& cut, double opacity, Canvas& canvas) {
    // One even-odd fill of the rectangle with the hole inside it: each pixel gets the rectangle's
    // coverage less the hole's, as the group would hold it.
    canvas.save();
    canvas.concatenate(cut.leafToGroup);
    canvas.fill(cut.area, faded(cut.paint, std::clamp(opacity, 0.0, 1.0)), FillRule::evenOdd);
    canvas.restore();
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
        run(tree, push + 1, picture);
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
                if (auto cut = cutOut(tree, content, canvas.transformToPixels())) {
                    drawCutOut(*cut, item.opacity, canvas);
                    return tree.end(i);
                }
            }
            auto areas = layerAreas(tree, content, item.blendMode, canvas);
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
    const auto pixels = wholePixelRect(item, t);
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
    const bool moving = movingAround_ > 0 && motionOff_ == 0 && movedSinceTheMomentBefore(svg, item.rect, toPixels);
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

bool Renderer::movedSinceTheMomentBefore(const SvgImage& svg, const Rect& rect, const AffineTransform& toPixels) {
    // Laid out anew as it moves (a card's content as the card scales), the same drawing at another place.
    const Rect placed = rect.applying(toPixels);
    auto place = std::find_if(svgPlaces_.begin(), svgPlaces_.end(), [&](const SvgPlace& p) {
        return p.document == svg && p.size == rect.size && p.source == movingSource_;
    });
    if (place == svgPlaces_.end()) {
        if (svgPlaces_.size() >= kMostSvgPlaces) svgPlaces_.erase(svgPlaces_.begin());
        svgPlaces_.push_back({svg, rect.size, movingSource_, movingMoment_, placed, false, renders_});
        return false;
    }
    place->lastRender = renders_;
    if (place->moment != movingMoment_) {
        place->moved = !(place->placed == placed);
        place->moment = movingMoment_;
        place->placed = placed;
    }
    return place->moved;
}

}  // namespace platform
