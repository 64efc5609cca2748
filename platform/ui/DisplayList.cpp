/*
 * Flattens a tree of nodes into a linear list of drawing items, where a group is the run between a
 * push and its pop. Recording a node lets its primitive draw, and the primitive calls back to emit
 * items and to record the node's children, so the walk is depth first and the list comes out back
 * to front. A stack of transforms and a stack of open pushes run beside the list and must change
 * in step with it. A caller has to pop each group it pushed before it leaves the node, or what
 * follows lands inside that group.
 */
#include "platform/ui/DisplayList.hpp"

#include <algorithm>
#include <utility>

#include "platform/ui/AnimationEngine.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace {
// Serves the kinds that carry no data (mask markers and pops); the other fields keep their
// defaults.
DisplayItem item(DisplayItem::Kind kind) {
    DisplayItem i;
    i.kind = kind;
    return i;
}
}  // namespace

// The clock is read once, so all motion items of one recording carry the same moment. The identity
// at the bottom of the stack keeps currentTransform() valid while no push is open. Items already
// in the list stay, and new ones follow them.
DisplayListBuilder::DisplayListBuilder(DisplayList& list) : time_(Clock::current()->now()), list_(list) {
    transforms_.push_back(AffineTransform::identity());
}

// Animations that are attached but not presenting take the plain path.
void DisplayListBuilder::record(Node& node) {
    if (auto* animations = node.animations(); animations && animations->isPresenting()) {
        ui_detail::recordAnimated(*this, node, *animations);
        return;
    }
    recordNode(node);
}

void DisplayListBuilder::recordNode(Node& node, const Primitive* drawAs) {
    node.drawTransform = currentTransform();
    // Added before the primitive draws, so a parent precedes its children in the list. Nodes in a
    // mask shape or a ghost still get their drawTransform above, but stay out of hit testing.
    if (maskContentDepth_ == 0 && ghostDepth_ == 0) drawn_.push_back(&node);
    const Node* outer = std::exchange(drawing_, &node);
    // Cleared for a node without `drawAs`, so a plain child of an animated node does not pass for
    // animated itself.
    const Node* outerAnimated = std::exchange(animated_, drawAs ? &node : nullptr);
    if (const auto* p = drawAs ? drawAs : node.primitive()) {
        p->draw(node, *this);
    } else {
        recordChildren(node);
    }
    // Put back because a primitive may go on drawing after its children: its later colours must
    // resolve in its own node's scheme, not in that of the last child.
    animated_ = outerAnimated;
    drawing_ = outer;
}

void DisplayListBuilder::recordChildren(Node& node) {
    if (auto* animations = node.animations(); animations && !animations->ghosts.empty()) {
        ui_detail::recordChildrenWithGhosts(*this, node);
        return;
    }
    for (auto& child : node.children()) record(*child);
}

// Outside any node there is no environment to ask, so a named colour falls back to the light
// scheme.
Color DisplayListBuilder::resolved(const Color& color) const {
    if (!color.named || !drawing_) return color.resolved(ColorScheme::light);
    return color.resolved(drawing_->environment().colorScheme());
}

// A gradient is copied and rebuilt only when at least one of its stops is named; any other paint
// passes through unchanged.
Paint DisplayListBuilder::resolved(const Paint& paint) const {
    auto hasNamed = [](const Gradient& g) {
        return std::any_of(g.stops().begin(), g.stops().end(), [](const GradientStop& s) { return s.color.named; });
    };
    auto resolveStops = [this](Gradient& g) {
        std::vector<GradientStop> stops = g.stops();
        for (auto& stop : stops) stop.color = resolved(stop.color);
        g = Gradient(std::move(stops));
    };
    if (const auto* color = std::get_if<Color>(&paint)) return color->named ? Paint(resolved(*color)) : paint;
    if (const auto* linear = std::get_if<LinearGradientPaint>(&paint); linear && hasNamed(linear->gradient)) {
        LinearGradientPaint out = *linear;
        resolveStops(out.gradient);
        return out;
    }
    if (const auto* angular = std::get_if<AngularGradientPaint>(&paint); angular && hasNamed(angular->gradient)) {
        AngularGradientPaint out = *angular;
        resolveStops(out.gradient);
        return out;
    }
    return paint;
}

Color DisplayListBuilder::foregroundColor(const Node& node) const {
    return foreground_ ? *foreground_ : node.environment().foregroundColorOrDefault();
}

// The swap leaves the former colour in the parameter, so a caller can restore it by passing the
// returned value back in.
std::optional<Color> DisplayListBuilder::setForegroundColor(std::optional<Color> color) {
    std::swap(foreground_, color);
    return color;
}

void DisplayListBuilder::pushTransform(const AffineTransform& transform) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::pushTransform;
    item.transform = transform;
    list_.items().push_back(std::move(item));
    // The new transform applies first and the enclosing ones after it: with a scale of 2 pushed
    // inside a shift of 10, the point 3 goes to 6 and then to 16.
    transforms_.push_back(transform.concatenating(currentTransform()));
    pushes_.push_back(DisplayItem::Kind::pushTransform);
}

// Sets the top bit of the clock's count: 5 becomes 2^63 + 5, and 0 becomes 2^63.
std::uint64_t DisplayListBuilder::moment() const {
    // Never 0: an item in motion always tells its moment.
    return static_cast<std::uint64_t>(time_.time_since_epoch().count()) | (std::uint64_t{1} << 63);
}

// Records an ordinary transform and then marks the item just appended, so pop() closes it like any
// other. The stack takes the animated transform, not the resting one: hit testing follows what is
// on screen.
void DisplayListBuilder::pushMotion(const AffineTransform& transform, const AffineTransform& resting, const void* source) {
    pushTransform(transform);
    DisplayItem& item = list_.items().back();
    item.inMotion = true;
    item.resting = resting;
    item.drawingSource = source;
    item.drawingVersion = moment();
}

// Clips, layers, shadows and masks leave the transform stack alone; pop() relies on that.
void DisplayListBuilder::pushClip(const Path& path, FillRule rule) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::pushClip;
    item.path = path;
    item.rule = rule;
    list_.items().push_back(std::move(item));
    pushes_.push_back(DisplayItem::Kind::pushClip);
}

void DisplayListBuilder::pushLayer(double opacity, BlendMode mode) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::pushLayer;
    item.opacity = opacity;
    item.blendMode = mode;
    list_.items().push_back(std::move(item));
    pushes_.push_back(DisplayItem::Kind::pushLayer);
}

void DisplayListBuilder::pushFade(double opacity, const void* source) {
    pushLayer(opacity);
    DisplayItem& item = list_.items().back();
    item.inMotion = true;
    item.drawingSource = source;
    item.drawingVersion = moment();
}

void DisplayListBuilder::pushShadow(Color color, double radius, Size offset) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::pushShadow;
    item.paint = resolved(color);
    item.radius = radius;
    item.offset = offset;
    list_.items().push_back(std::move(item));
    pushes_.push_back(DisplayItem::Kind::pushShadow);
}

void DisplayListBuilder::pushProjection(const ProjectiveTransform& projection, const Rect& bounds, Point anchor, bool inMotion) {
    // The shortcut drops the bounds and the motion mark: an affine projection in motion is
    // recorded as a plain transform.
    if (projection.isAffine()) {
        pushTransform(projection.affine());
        return;
    }
    DisplayItem item;
    item.kind = DisplayItem::Kind::pushProjection;
    item.projection = projection;
    item.rect = bounds;
    item.inMotion = inMotion;
    // No source is set here, unlike for transforms and fades in motion.
    if (inMotion) item.drawingVersion = moment();
    list_.items().push_back(std::move(item));
    // Hit testing and the nodes' drawn geometry work with affine maps: the best one near the anchor.
    AffineTransform tangent = projection.tangent(anchor).value_or(AffineTransform::scale(0, 0));
    // When there is no tangent at the anchor, the zero scale above collapses the content to a
    // single point for hit testing.
    transforms_.push_back(tangent.concatenating(currentTransform()));
    pushes_.push_back(DisplayItem::Kind::pushProjection);
}

void DisplayListBuilder::pushMask() {
    list_.items().push_back(item(DisplayItem::Kind::pushMask));
    pushes_.push_back(DisplayItem::Kind::pushMask);
}

// A marker inside the mask's group, not a push: nothing goes on the stack and one pop closes both
// halves. Call it once between pushMask() and its pop, which lowers the depth again.
void DisplayListBuilder::beginMaskContent() {
    list_.items().push_back(item(DisplayItem::Kind::maskContent));
    ++maskContentDepth_;
}

void DisplayListBuilder::pop() {
    // A surplus pop records nothing, so this builder never writes more pops than pushes.
    if (pushes_.empty()) return;
    // Only these two kinds added a transform. Popping one for a clip or layer would lose an
    // enclosing transform, and in the end the identity at the bottom.
    if (pushes_.back() == DisplayItem::Kind::pushTransform || pushes_.back() == DisplayItem::Kind::pushProjection) {
        transforms_.pop_back();
    }
    if (pushes_.back() == DisplayItem::Kind::pushMask && maskContentDepth_ > 0) --maskContentDepth_;
    pushes_.pop_back();
    list_.items().push_back(item(DisplayItem::Kind::pop));
}

void DisplayListBuilder::fill(const Path& path, const Paint& paint, FillRule rule) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::fill;
    item.path = path;
    item.paint = resolved(paint);
    item.rule = rule;
    list_.items().push_back(std::move(item));
}

void DisplayListBuilder::stroke(const Path& path, const Paint& paint, const StrokeStyle& style) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::stroke;
    item.path = path;
    item.paint = resolved(paint);
    item.stroke = style;
    list_.items().push_back(std::move(item));
}

void DisplayListBuilder::text(std::shared_ptr<const TextLayout> layout, Point origin, const Paint& paint) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::text;
    item.text = std::move(layout);
    item.origin = origin;
    item.paint = resolved(paint);
    list_.items().push_back(std::move(item));
}

void DisplayListBuilder::image(const Bitmap& bitmap, const Rect& rect, ImageFilter filter, const Paint* tint) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::image;
    item.bitmap = bitmap;
    item.rect = rect;
    item.filter = filter;
    // Without a tint the paint keeps its default, and comparisons skip it.
    item.templateImage = tint != nullptr;
    if (tint) item.paint = resolved(*tint);
    list_.items().push_back(std::move(item));
}

void DisplayListBuilder::svg(const std::optional<SvgImage>& image, const Rect& rect, const Paint* tint) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::svg;
    item.svgImage = image;
    item.rect = rect;
    item.templateImage = tint != nullptr;
    if (tint) item.paint = resolved(*tint);
    list_.items().push_back(std::move(item));
}

// The drawing version stays 0, so no comparison finds this item equal to another, not even to one
// recorded from the same callback.
void DisplayListBuilder::custom(Closure<void(Canvas&)> draw, const std::optional<Rect>& opaqueRect) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::custom;
    item.draw = std::move(draw);
    item.opaque = opaqueRect.has_value();
    if (opaqueRect) item.rect = *opaqueRect;
    list_.items().push_back(std::move(item));
}

void DisplayListBuilder::customVersioned(Closure<void(Canvas&)> draw, const Rect& rect, bool opaque, const void* source,
                                         std::uint64_t version, bool readsBackdrop) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::custom;
    item.draw = std::move(draw);
    item.opaque = opaque;
    item.rect = rect;
    item.drawingSource = source;
    // A version means nothing without the source that counts it, so such an item is treated as
    // unversioned.
    item.drawingVersion = source ? version : 0;
    item.readsBackdrop = readsBackdrop;
    list_.items().push_back(std::move(item));
}

// By default a primitive draws nothing of its own, only the node's children.
void Primitive::draw(Node& node, DisplayListBuilder& builder) const { builder.recordChildren(node); }

}  // namespace platform
