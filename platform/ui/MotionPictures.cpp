#include "platform/ui/MotionPictures.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingCounts.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/DisplayListTree.hpp"

namespace platform {

namespace {

using Kind = DisplayItem::Kind;

bool sameLinearPart(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

std::size_t bytesOf(const PixelRect& r) { return static_cast<std::size_t>(r.area()) * 4; }

// Moved by less than a hundredth of a pixel over a screen (a spring settling): not moving, as far
// as the pixels go.
bool standsStill(const AffineTransform& now, const AffineTransform& before) {
    constexpr double kLinear = 1e-6, kPixels = 1e-2;
    return std::abs(now.a - before.a) < kLinear && std::abs(now.b - before.b) < kLinear && std::abs(now.c - before.c) < kLinear &&
           std::abs(now.d - before.d) < kLinear && std::abs(now.tx - before.tx) < kPixels && std::abs(now.ty - before.ty) < kPixels;
}

// What a turn's pixels of the moment hold: their buffer, kept as their size changes.
std::size_t bytesOf(const Canvas::ProjectedPixels& p) { return p.pixels ? p.capacity : 0; }

// A flat picture finer than needed by up to this much is used as it is (sampled down bilinearly);
// a new one is drawn this much finer than needed, and serves in motion until it is as much coarser
// (magnified, as a compositor scales a kept layer), so that a turn's changing magnification does not
// ask for a new one every frame.
constexpr double kFinerAtMost = 2;
constexpr double kFinerWhenNew = 1.25;
constexpr double kCoarserAtMost = 1.25;

// How far content has moved as a whole, in its own space: a view laid out anew at another place
// (its frame animating) is the same drawing moved. Every point drawn, taken through the transforms
// around it (which may carry the move themselves, or hold content that does), lies the same distance
// away; transforms keep their scale and turn. Points may differ from the moved ones by rounding.
class Move {
public:
    Size by() const { return {dx_, dy_}; }

    bool item(const DisplayItem& a, const DisplayItem& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::pushTransform: {
                if (a.inMotion != b.inMotion || !sameLinearPart(a.transform, b.transform) ||
                    (a.inMotion && !sameLinearPart(a.resting, b.resting))) {
                    return false;
                }
                spaces_.push_back({a.transform.concatenating(spaces_.back().first), b.transform.concatenating(spaces_.back().second)});
                return true;
            }
            case Kind::pushClip:
                spaces_.push_back(spaces_.back());
                return a.rule == b.rule && path(a.path, b.path);
            case Kind::pushLayer:
            case Kind::pushShadow:
            case Kind::pushMask:
                spaces_.push_back(spaces_.back());
                return sameDrawing(a, b);
            case Kind::pop:
                if (spaces_.size() > 1) spaces_.pop_back();
                return true;
            case Kind::fill: return a.rule == b.rule && paint(a.paint, b.paint) && path(a.path, b.path);
            case Kind::stroke: return a.stroke == b.stroke && paint(a.paint, b.paint) && path(a.path, b.path);
            case Kind::text: return a.text == b.text && paint(a.paint, b.paint) && point(a.origin, b.origin);
            case Kind::image:
            case Kind::svg: {
                if (!(a.rect.size == b.rect.size) || !point(a.rect.origin, b.rect.origin)) return false;
                if (a.templateImage && !paint(a.paint, b.paint)) return false;
                DisplayItem moved = a;
                moved.rect = b.rect;
                moved.paint = b.paint;
                return sameDrawing(moved, b);
            }
            case Kind::pushProjection:  // seen through a projection: not followed
            default: return sameDrawing(a, b);
        }
    }

private:
    bool point(Point a, Point b) {
        const Point x = a.applying(spaces_.back().first), y = b.applying(spaces_.back().second);
        if (!known_) {
            dx_ = y.x - x.x;
            dy_ = y.y - x.y;
            known_ = true;
            return std::isfinite(dx_) && std::isfinite(dy_);
        }
        return std::abs(x.x + dx_ - y.x) <= kNear && std::abs(x.y + dy_ - y.y) <= kNear;
    }
    bool path(const Path& a, const Path& b) {
        const auto& x = a.elements();
        const auto& y = b.elements();
        if (x.size() != y.size()) return false;
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (x[k].kind != y[k].kind) return false;
            const int count = x[k].kind == Path::ElementKind::cubicCurve  ? 3
                              : x[k].kind == Path::ElementKind::quadCurve ? 2
                              : x[k].kind == Path::ElementKind::close     ? 0
                                                                          : 1;
            for (int p = 0; p < count; ++p) {
                if (!point(x[k].points[p], y[k].points[p])) return false;
            }
        }
        return true;
    }
    bool paint(const Paint& a, const Paint& b) {
        if (a.index() != b.index()) return false;
        if (const auto* c = std::get_if<Color>(&a)) return *c == std::get<Color>(b);
        if (const auto* l = std::get_if<LinearGradientPaint>(&a)) {
            const auto& m = std::get<LinearGradientPaint>(b);
            return l->gradient == m.gradient && l->drawsBeforeStart == m.drawsBeforeStart && l->drawsAfterEnd == m.drawsAfterEnd &&
                   point(l->start, m.start) && point(l->end, m.end);
        }
        const auto& g = std::get<AngularGradientPaint>(a);
        const auto& h = std::get<AngularGradientPaint>(b);
        return g.gradient == h.gradient && g.startAngle == h.startAngle && g.endAngle == h.endAngle && point(g.center, h.center);
    }

    static constexpr double kNear = 1e-6;
    // Each level's space → the content's, before and now.
    std::vector<std::pair<AffineTransform, AffineTransform>> spaces_{{AffineTransform::identity(), AffineTransform::identity()}};
    double dx_ = 0, dy_ = 0;
    bool known_ = false;
};

// True when the push at `push` holds `content` moved as a whole (`by`, in the content's space).
bool movedContent(const std::vector<DisplayItem>& content, const DisplayListTree& tree, std::size_t push, Size& by) {
    const std::size_t count = tree.end(push) - push - 1;
    if (content.size() != count) return false;
    Move move;
    for (std::size_t k = 0; k < count; ++k) {
        if (!move.item(content[k], tree[push + 1 + k])) return false;
    }
    by = move.by();
    return true;
}

}  // namespace

std::optional<MotionPictures::Moving> MotionPictures::movingContent(const DisplayListTree& tree, std::size_t push) {
    Moving moving{push, 1};
    if (tree[push].kind == Kind::pushLayer) moving.opacity = tree[push].opacity;
    // A transform around a fading layer is one motion: the layer's content, composited faded.
    auto inside = tree.children(push + 1, tree.end(push));
    if (tree[push].kind == Kind::pushTransform && inside.size() == 1 && tree[inside[0]].kind == Kind::pushLayer &&
        tree[inside[0]].blendMode == BlendMode::normal) {
        moving = {inside[0], tree[inside[0]].opacity};
        inside = tree.children(moving.push + 1, tree.end(moving.push));
    }
    if (!tree.isWellFormed() || inside.empty() || !(moving.opacity >= 0 && moving.opacity <= 1)) return std::nullopt;
    if (tree[moving.push].kind == Kind::pushLayer && tree[moving.push].blendMode != BlendMode::normal) return std::nullopt;
    // Only what draws the same on its own: no drawing the list does not show, no layer that
    // changes what lies under it; and only what costs more to draw than to composite.
    std::size_t leaves = 0;
    bool costly = false;
    for (std::size_t k = moving.push + 1; k < tree.end(moving.push); ++k) {
        const DisplayItem& item = tree[k];
        switch (item.kind) {
            case Kind::custom: return std::nullopt;
            case Kind::pushLayer:
                if (item.blendMode != BlendMode::normal) return std::nullopt;
                break;
            case Kind::fill:
                ++leaves;
                costly = costly || !std::holds_alternative<Color>(item.paint);
                break;
            case Kind::stroke:
            case Kind::text:
            case Kind::image:
            case Kind::svg:
                ++leaves;
                costly = true;
                break;
            case Kind::pushShadow:
            case Kind::pushMask:
            case Kind::pushProjection: costly = true; break;
            default: break;
        }
    }
    constexpr std::size_t kFewLeaves = 4;
    if (!costly && leaves <= kFewLeaves) return std::nullopt;
    return moving;
}

bool MotionPictures::sameContent(const std::vector<DisplayItem>& content, const DisplayListTree& tree, std::size_t push) {
    const std::size_t count = tree.end(push) - push - 1;
    if (content.size() != count) return false;
    for (std::size_t k = 0; k < count; ++k) {
        if (!sameDrawing(content[k], tree[push + 1 + k])) return false;
    }
    return true;
}

std::vector<DisplayItem> MotionPictures::contentOf(const DisplayListTree& tree, std::size_t push) {
    const auto first = tree.items().begin() + static_cast<std::ptrdiff_t>(push + 1);
    return std::vector<DisplayItem>(first, tree.items().begin() + static_cast<std::ptrdiff_t>(tree.end(push)));
}

void MotionPictures::release(Kept& k) {
    releaseProjected(k);
    if (k.picture) bytes_ -= bytesOf(k.pixels);
    k.picture.reset();
}

void MotionPictures::releaseProjected(Kept& k) {
    bytes_ -= bytesOf(k.projected);
    k.projected = {};
}

bool MotionPictures::makeRoom(std::size_t bytes, const Kept* keep) {
    if (bytes > mostBytes_) return false;
    while (bytes_ + bytes > mostBytes_) {
        Kept* oldest = nullptr;
        for (Kept& k : kept_) {
            if (k.picture && &k != keep && (!oldest || k.lastFrame < oldest->lastFrame)) oldest = &k;
        }
        if (!oldest) return false;
        release(*oldest);
    }
    return true;
}

void MotionPictures::beginFrame() {
    // What was not drawn in the frame before has stopped moving, or gone.
    for (Kept& k : kept_) {
        if (k.lastFrame < frame_) release(k);
    }
    std::erase_if(kept_, [this](const Kept& k) { return k.lastFrame < frame_; });
    ++frame_;
}

void MotionPictures::clear() {
    kept_.clear();
    bytes_ = 0;
}

std::size_t MotionPictures::keptCount() const {
    return static_cast<std::size_t>(std::count_if(kept_.begin(), kept_.end(), [](const Kept& k) { return k.picture != nullptr; }));
}

bool MotionPictures::drawMoving(const DisplayListTree& tree, std::size_t push, const void* source, std::uint64_t moment,
                                const AffineTransform& restingToPixels, double opacity, Canvas& canvas,
                                const std::function<void(Canvas&)>& draw) {
    if (!source || push >= tree.items().size() || tree.end(push) >= tree.items().size()) return false;
    if (!restingToPixels.isFinite() || !restingToPixels.isInvertible()) return false;
    const double scale = canvas.scale();
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.source == source; });
    if (found == kept_.end()) {
        // Seen once: drawn as it is. Content that changes as it moves (laid out anew, something inside
        // animating too) never gets a picture it would not use.
        Kept seen;
        seen.source = source;
        seen.content = contentOf(tree, push);
        seen.restingToPixels = restingToPixels;
        seen.scale = scale;
        seen.lastFrame = frame_;
        seen.moment = moment;
        seen.shownAt = canvas.transformToPixels();
        seen.shownOpacity = opacity;
        kept_.push_back(std::move(seen));
        return false;
    }
    Kept& k = *found;
    k.lastFrame = frame_;
    if (k.moment == moment) {
        if (!k.picture || k.still) return false;  // the same moment drawn again: as it was drawn then
    } else {
        k.moment = moment;
        Size moved;
        if (k.scale != scale || !sameLinearPart(k.restingToPixels, restingToPixels) || !movedContent(k.content, tree, push, moved)) {
            release(k);
            k.content = contentOf(tree, push);
            k.restingToPixels = restingToPixels;
            k.scale = scale;
            return false;
        }
        // The same, perhaps moved: a new picture is drawn from the content as it is now.
        if (!k.picture && !(moved == Size{})) k.content = contentOf(tree, push);
        k.moved = k.picture ? moved : Size{};
        // Where it stood the moment before (an animation's delay, a pause at a turn of it): drawn as
        // it is, as at rest.
        const AffineTransform now = canvas.transformToPixels();
        k.still = standsStill(now, k.shownAt) && opacity == k.shownOpacity && moved == k.shownMoved;
        k.shownAt = now;
        k.shownOpacity = opacity;
        k.shownMoved = moved;
        if (k.still) return false;
    }
    if (!k.picture) {
        // All of it as it is at rest, whatever the clip: later frames show any part of it. What lies
        // far off the canvas at rest is left out.
        const int w = canvas.pixelWidth(), h = canvas.pixelHeight();
        const PixelRect bounds = tree.childrenExtent(push, {restingToPixels, PixelRect{-w, -h, 2 * w, 2 * h}}, scale);
        if (bounds.isEmpty() || !makeRoom(bytesOf(bounds), &k)) return false;
        // Kept only once drawn: a drawing that runs out leaves no picture that would pass for it.
        auto picture = std::make_unique<Canvas>(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, scale);
        picture->save();
        picture->concatenate(restingToPixels.concatenating(AffineTransform::translation(-bounds.x0, -bounds.y0))
                                 .concatenating(AffineTransform::scale(1 / scale, 1 / scale)));
        draw(*picture);
        picture->restore();
        k.picture = std::move(picture);
        k.pixels = bounds;
        k.restingToPixels = restingToPixels;
        bytes_ += bytesOf(bounds);
        ++DrawingCounts::ofThisThread().picturesMadeInMotion;
    }
    // Picture pixels → the pixels at rest when it was drawn → the content's space, moved as the
    // content has since → where it is now.
    const AffineTransform pictureToPixels = AffineTransform::translation(k.pixels.x0, k.pixels.y0)
                                                .concatenating(*k.restingToPixels.inverted())
                                                .concatenating(AffineTransform::translation(k.moved.width, k.moved.height))
                                                .concatenating(canvas.transformToPixels());
    canvas.drawPicture(*k.picture, pictureToPixels, opacity);
    return true;
}

bool MotionPictures::drawProjected(const DisplayListTree& tree, std::size_t push, bool carried, Canvas& canvas,
                                   const std::function<void(Canvas&)>& draw) {
    if (push >= tree.items().size() || tree.end(push) >= tree.items().size()) return false;
    const DisplayItem& group = tree[push];
    const double needed = canvas.projectedPictureScale(group.projection, group.rect);
    if (!(needed > 0)) return false;
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
        return !k.source && k.bounds == group.rect && sameContent(k.content, tree, push);
    });
    if (found == kept_.end() && group.inMotion) {
        // Laid out anew as something around it animates: the same content moved as a whole (its
        // bounds moving, growing or shrinking round it) is the same flat picture, moved with it.
        Size by;
        found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
            return !k.source && k.lastFrame != frame_ && movedContent(k.content, tree, push, by);
        });
        if (found != kept_.end()) {
            found->bounds = found->bounds.offsetBy(by.width, by.height);
            found->content = contentOf(tree, push);
            found->movedSince = found->picture != nullptr;
        }
    }
    if (found == kept_.end()) {
        Kept seen;
        seen.content = contentOf(tree, push);
        seen.bounds = group.rect;
        seen.lastFrame = frame_;
        kept_.push_back(std::move(seen));
        found = kept_.end() - 1;
    }
    Kept& k = *found;
    k.lastFrame = frame_;
    // Its first moment (unless carried by a motion around it), and where it stood the moment before
    // (a delay, a pause at a turn's end): drawn as at rest. The same moment drawn again is drawn as
    // it was then.
    const ProjectiveTransform toPixels = canvas.projectionToPixels(group.projection);
    if (group.inMotion && k.projectedMoment != group.drawingVersion) {
        k.still = (k.projectedMoment == 0 && !carried) || toPixels == k.projectedAt;
        k.projectedAt = toPixels;
        k.projectedMoment = group.drawingVersion;
    }
    const bool atRest = !group.inMotion || k.still;
    // At rest, the picture is the one asked for, drawn where the content is: a turn that stands
    // still is drawn as it would be without keeping it. In motion, one a little finer or coarser
    // serves while the magnification changes.
    const bool fits = atRest ? k.scale == needed && !k.movedSince && k.bounds == group.rect
                             : k.scale * kCoarserAtMost >= needed && k.scale <= needed * kFinerAtMost;
    if (k.picture && !fits) release(k);
    if (!k.picture) {
        k.bounds = group.rect;
        k.content = contentOf(tree, push);
        k.movedSince = false;
        const Rect source = group.rect.standardized();
        double flatScale = atRest ? needed : needed * kFinerWhenNew;
        constexpr double kMaximumPixels = 16e6;
        flatScale = std::min(flatScale, std::sqrt(kMaximumPixels / std::max(1.0, source.width() * source.height())));
        flatScale = std::max(flatScale, needed);
        const int width = static_cast<int>(std::ceil(source.width() * flatScale));
        const int height = static_cast<int>(std::ceil(source.height() * flatScale));
        const PixelRect pixels{0, 0, width, height};
        if (width <= 0 || height <= 0 || width >= 32768 || height >= 32768 || !makeRoom(bytesOf(pixels), &k)) return false;
        // Kept only once drawn, as above.
        auto picture = std::make_unique<Canvas>(width, height, flatScale);
        picture->translate(-source.minX(), -source.minY());
        draw(*picture);
        k.picture = std::move(picture);
        k.pixels = pixels;
        k.scale = flatScale;
        bytes_ += bytesOf(pixels);
        ++DrawingCounts::ofThisThread().picturesMadeInMotion;
    }
    if (!group.inMotion) {
        canvas.drawProjectedPicture(*k.picture, group.projection, group.rect);
        return true;
    }
    // Turning (or caught between two moments of it): its pixels are resampled once for each
    // projection, however many frames show it (they go with the flat picture they come from).
    // Stepped for less while it turns; standing still, as a picture at rest is.
    const Resampling resampling = k.still ? Resampling::atRest : Resampling::inMotion;
    if (!k.projected.pixels || k.projected.toPixels != toPixels || k.projected.resampling != resampling) {
        const std::size_t before = bytesOf(k.projected);
        canvas.projectPicture(*k.picture, group.projection, k.bounds, k.projected, resampling);
        const std::size_t after = bytesOf(k.projected);
        bytes_ = bytes_ - before + after;
        if (!k.projected.pixels || !makeRoom(0, &k)) {
            releaseProjected(k);
            canvas.drawProjectedPicture(*k.picture, group.projection, k.bounds);
            return true;
        }
    }
    canvas.drawProjectedPixels(k.projected);
    return true;
}

}  // namespace platform
