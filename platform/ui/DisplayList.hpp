#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/graphics/StrokeStyle.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "platform/dispatch/Clock.hpp"

namespace platform {

class Canvas;
class Node;
class Primitive;
class TextLayout;

// One recorded drawing operation. Push operations nest until their pop. A field that changes what
// an item draws must be compared in `sameDrawing` (DisplayListDiff.cpp), or damaged frames miss it.
struct OVRIX_API DisplayItem {
    enum class Kind {
        pushTransform,  // transform
        pushClip,       // path, rule
        pushLayer,      // opacity, blendMode: drawn offscreen, then composited
        pushShadow,     // paint (colour), radius, offset: a shadow under what follows
        pushProjection, // projection, rect: drawn flat within rect, then seen through the projection
        pushMask,       // what follows up to `maskContent` is the masked content...
        maskContent,    // ...and from here to the pop, the mask
        pop,
        fill,           // path, paint, rule
        stroke,         // path, paint, stroke
        text,           // text, origin, paint
        image,          // bitmap, rect, filter; tinted with paint when `templateImage`
        svg,            // svg, rect; tinted with paint when `templateImage`
        custom,         // draw: a callback drawing in the current space (bridged classic views);
                        // with `opaque`, it paints every pixel of `rect` opaquely; with a
                        // `drawingVersion` (not 0), it draws only within `rect`, the same while
                        // `drawingSource` and the version are (and, when `readsBackdrop`, what
                        // was drawn under it)
    };
    Kind kind = Kind::pop;
    AffineTransform transform;
    ProjectiveTransform projection;
    Path path;
    FillRule rule = FillRule::nonZero;
    Paint paint = Color::black();
    StrokeStyle stroke;
    double opacity = 1;
    BlendMode blendMode = BlendMode::normal;
    double radius = 0;
    Size offset;
    std::shared_ptr<const TextLayout> text;
    Point origin;
    Bitmap bitmap;
    std::optional<SvgImage> svgImage;
    Rect rect;
    ImageFilter filter = ImageFilter::bilinear;
    bool templateImage = false;
    bool opaque = false;
    Closure<void(Canvas&)> draw;
    const void* drawingSource = nullptr;
    std::uint64_t drawingVersion = 0;
    bool readsBackdrop = false;
    // A transform, layer or projection in motion: what it holds stays the same while its transform
    // (here, and `resting` at rest), opacity or projection is animated, so it may be drawn from a
    // picture of it at rest (a projection's: one a little finer than it is seen at).
    // `drawingSource` then names the moving view from one frame to the next (not for a
    // projection), and `drawingVersion` the moment the recording shows (recorded again at the same
    // moment, the same).
    bool inMotion = false;
    AffineTransform resting;
};

// The drawing of one frame, in points, ready to replay on a canvas.
class DisplayList {
public:
    std::vector<DisplayItem>& items() { return items_; }
    const std::vector<DisplayItem>& items() const { return items_; }
    void clear() { items_.clear(); }

private:
    std::vector<DisplayItem> items_;
};

// Records nodes into a display list and notes where each node was drawn (for hit testing). Named
// colours are resolved here, in the colour scheme of the node being drawn: the list holds plain ones.
class OVRIX_API DisplayListBuilder {
public:
    explicit DisplayListBuilder(DisplayList& list);

    void record(Node& node);
    void recordChildren(Node& node);
    // The node as it stands, drawn by `drawAs` (a copy of its primitive showing animated values) when given.
    void recordNode(Node& node, const Primitive* drawAs = nullptr);
    // Removed views still leaving are drawn between these, and never hit.
    void beginGhost() { ++ghostDepth_; }
    void endGhost() { --ghostDepth_; }
    // The time animations are shown at: the clock's when the recording began.
    TimePoint time() const { return time_; }
    // True while `node` is drawn by a copy of its primitive showing animated values: its own
    // primitive (node.primitive()) then holds the values at rest.
    bool showsAnimatedValues(const Node& node) const { return animated_ == &node; }
    // The foreground colour leaves paint with: an animating one when set, else their environment's.
    Color foregroundColor(const Node& node) const;
    // Sets (nullopt: clears) the animating foreground colour; returns the one it replaces.
    std::optional<Color> setForegroundColor(std::optional<Color> color);

    // Transforms map the node's layout space to its parent's drawing space.
    void pushTransform(const AffineTransform& transform);
    // A transform being animated towards `resting` (the one it has when the animation ends) around
    // content that stays the same meanwhile; `source` names the moving view.
    void pushMotion(const AffineTransform& transform, const AffineTransform& resting, const void* source);
    void pushClip(const Path& path, FillRule rule = FillRule::nonZero);
    void pushLayer(double opacity, BlendMode mode = BlendMode::normal);
    // A layer whose opacity is being animated around content that stays the same meanwhile.
    void pushFade(double opacity, const void* source);
    void pushShadow(Color color, double radius, Size offset);
    // What follows, drawn within `bounds` (which should leave a margin around it), seen through
    // `projection`. An affine projection is recorded as a transform. Hit testing maps points through
    // the projection's tangent at `anchor`. `inMotion`: the projection is being animated around
    // content that stays the same meanwhile.
    void pushProjection(const ProjectiveTransform& projection, const Rect& bounds, Point anchor, bool inMotion = false);
    void pushMask();
    void beginMaskContent();
    void pop();

    void fill(const Path& path, const Paint& paint, FillRule rule = FillRule::nonZero);
    void stroke(const Path& path, const Paint& paint, const StrokeStyle& style);
    void text(std::shared_ptr<const TextLayout> layout, Point origin, const Paint& paint);
    // `tint` (may be null) paints a template image.
    void image(const Bitmap& bitmap, const Rect& rect, ImageFilter filter, const Paint* tint = nullptr);
    void svg(const std::optional<SvgImage>& image, const Rect& rect, const Paint* tint = nullptr);
    // Drawing done by a callback at replay time (classic views and layers inside the tree); when
    // `opaqueRect` is given, the drawing paints every pixel of it opaquely.
    void custom(Closure<void(Canvas&)> draw, const std::optional<Rect>& opaqueRect = std::nullopt);
    // The same for drawing that stays within `rect` and is the same while `source` (kept alive by
    // the callback) gives the same `version` (not 0): frames compare it as any other item. One that
    // `readsBackdrop` is the same only over the same backdrop: a list holding one is still drawn
    // whole in any frame that is drawn.
    void customVersioned(Closure<void(Canvas&)> draw, const Rect& rect, bool opaque, const void* source,
                         std::uint64_t version, bool readsBackdrop);

    // Layout space → root drawing space at this point of the recording.
    const AffineTransform& currentTransform() const { return transforms_.back(); }
    // Nodes in drawing order, back to front (mask shapes left out): hit testing walks it backwards.
    const std::vector<Node*>& drawnNodes() const { return drawn_; }

private:
    Color resolved(const Color& color) const;
    std::uint64_t moment() const;
    Paint resolved(const Paint& paint) const;

    std::vector<Node*> drawn_;
    const Node* drawing_ = nullptr;
    const Node* animated_ = nullptr;
    int maskContentDepth_ = 0;
    int ghostDepth_ = 0;
    TimePoint time_;
    std::optional<Color> foreground_;
    DisplayList& list_;
    std::vector<AffineTransform> transforms_;
    std::vector<DisplayItem::Kind> pushes_;
};

}  // namespace platform
