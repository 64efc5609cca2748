#include "platform/ui/Shapes.hpp"

#include <algorithm>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

Paint resolvePaint(const ShapeStyle& style, const Rect& rect, const EnvironmentValues& env) {
    if (const auto* c = std::get_if<Color>(&style)) return *c;
    if (const auto* g = std::get_if<LinearGradient>(&style)) return g->paint(rect);
    if (const auto* g = std::get_if<AngularGradient>(&style)) return g->paint(rect);
    return env.foregroundColorOrDefault();
}

namespace {
Rect localRect(const Node& node) { return Rect(0, 0, node.frame().size.width, node.frame().size.height); }
}  // namespace

void ShapeView::draw(Node& node, DisplayListBuilder& builder) const {
    Rect local = localRect(node);
    const Rect& frame = node.frame();
    builder.pushTransform(AffineTransform::translation(frame.origin.x, frame.origin.y));
    Paint paint = std::holds_alternative<ForegroundStyle>(style) ? Paint(builder.foregroundColor(node))
                                                                 : resolvePaint(style, local, node.environment());
    if (mode == Mode::fill) {
        builder.fill(outline(local), paint);
    } else {
        builder.stroke(outline(local), paint, strokeStyle);
    }
    builder.pop();
}

Path ShapeView::outline(const Rect& local) const {
    if (mode != Mode::strokeBorder) return shape.path(local);
    double inset = strokeStyle.lineWidth / 2;
    return shape.path(local.insetBy(inset, inset));
}

void ShapeView::animatableValues(AnimatableData& out) const {
    if (const auto* c = std::get_if<Color>(&style)) out.push(*c);
    shape.appendValues(out);
}

void ShapeView::setAnimatableValues(const AnimatableData& v) {
    std::size_t i = 0;
    if (std::holds_alternative<Color>(style)) {
        style = v.colorAt(0);
        i = 4;
    }
    shape = shape.withValues(v, i);
}

bool ShapeView::hitsContent(const Node& node, Point p) const {
    // A stroked shape is hit on the line it paints, not over the inside it leaves empty.
    Point local{p.x - node.frame().origin.x, p.y - node.frame().origin.y};
    Path path = outline(localRect(node));
    return mode == Mode::fill ? path.contains(local) : path.strokeContains(local, strokeStyle);
}

Path Circle::path(const Rect& rect) const {
    double d = std::min(rect.width(), rect.height());
    return Path::ellipse(Rect(rect.midX() - d / 2, rect.midY() - d / 2, d, d));
}

Path Capsule::path(const Rect& rect) const {
    return Path::roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

PLATFORM_UI_PRIMITIVE_HERE(ShapeView);
PLATFORM_UI_SHAPE_HERE(Rectangle);
PLATFORM_UI_SHAPE_HERE(RoundedRectangle);
PLATFORM_UI_SHAPE_HERE(Circle);
PLATFORM_UI_SHAPE_HERE(Ellipse);
PLATFORM_UI_SHAPE_HERE(Capsule);
PLATFORM_UI_SHAPE_HERE(TrimmedShape);

}  // namespace platform
