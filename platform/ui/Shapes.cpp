/*
 * Turns a shape view into display-list commands and answers hits on it, both from the same
 * outline, so paint and touch agree. Outlines are built in a rectangle at (0, 0) with the node's
 * size: drawing translates the builder to the frame's origin, and hit testing subtracts that
 * origin from the point instead.
 */
#include "platform/ui/Shapes.hpp"

#include <algorithm>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

Paint resolvePaint(const ShapeStyle& style, const Rect& rect, const EnvironmentValues& env) {
    if (const auto* c = std::get_if<Color>(&style)) return *c;
    if (const auto* g = std::get_if<LinearGradient>(&style)) return g->paint(rect);
    if (const auto* g = std::get_if<AngularGradient>(&style)) return g->paint(rect);
    // ForegroundStyle ends up here; drawShape asks the builder for that colour instead.
    return env.foregroundColorOrDefault();
}

namespace {
Rect localRect(const Node& node) { return Rect(0, 0, node.frame().size.width, node.frame().size.height); }
}  // namespace

void ui_detail::drawShape(const ShapeView& view, Node& node, DisplayListBuilder& builder) {
    Rect local = localRect(node);
    const Rect& frame = node.frame();
    builder.pushTransform(AffineTransform::translation(frame.origin.x, frame.origin.y));
    Paint paint = std::holds_alternative<ForegroundStyle>(view.style) ? Paint(builder.foregroundColor(node))
                                                                      : resolvePaint(view.style, local, node.environment());
    if (view.mode == ShapeView::Mode::fill) {
        builder.fill(view.outline(local), paint);
    } else {
        builder.stroke(view.outline(local), paint, view.strokeStyle);
    }
    // Balances pushTransform, or whatever is drawn next would be shifted too.
    builder.pop();
}

bool ui_detail::shapeHits(const ShapeView& view, const Node& node, Point p) {
    // A stroked shape is hit on the line it paints, not over the inside it leaves empty.
    Point local{p.x - node.frame().origin.x, p.y - node.frame().origin.y};
    Path path = view.outline(localRect(node));
    return view.mode == ShapeView::Mode::fill ? path.contains(local) : path.strokeContains(local, view.strokeStyle);
}

Path ShapeView::outline(const Rect& local) const {
    if (mode != Mode::strokeBorder) return shape.path(local);
    // A stroke straddles its path, so half the width keeps its outer edge on the rectangle: width
    // 4 in 100 by 50 strokes a 96 by 46 outline at (2, 2).
    double inset = strokeStyle.lineWidth / 2;
    return shape.path(local.insetBy(inset, inset));
}

Path Circle::path(const Rect& rect) const {
    // In 100 by 40, d is 40 and the circle spans x from 30 to 70.
    double d = std::min(rect.width(), rect.height());
    return Path::ellipse(Rect(rect.midX() - d / 2, rect.midY() - d / 2, d, d));
}

Path Capsule::path(const Rect& rect) const {
    return Path::roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

PLATFORM_UI_SHAPE_HERE(Rectangle);
PLATFORM_UI_SHAPE_HERE(RoundedRectangle);
PLATFORM_UI_SHAPE_HERE(Circle);
PLATFORM_UI_SHAPE_HERE(Ellipse);
PLATFORM_UI_SHAPE_HERE(Capsule);
PLATFORM_UI_SHAPE_HERE(TrimmedShape);

}  // namespace platform
