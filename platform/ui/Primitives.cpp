#include "platform/ui/Primitives.hpp"

#include <cstdio>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

AnyView If(bool condition, const AnyView& view) {
    return condition ? AnyView(BranchView(1, view)) : AnyView(BranchView(0, AnyView()));
}

AnyView IfElse(bool condition, const AnyView& whenTrue, const AnyView& whenFalse) {
    return condition ? AnyView(BranchView(1, whenTrue)) : AnyView(BranchView(0, whenFalse));
}

AnyView Switch(std::size_t caseIndex, const AnyView& view) { return AnyView(BranchView(caseIndex, view)); }

std::string describeColor(const Color& c) {
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%.3g,%.3g,%.3g,%.3g)", c.red, c.green, c.blue, c.alpha);
    return text;
}

void ColorView::draw(Node& node, DisplayListBuilder& builder) const {
    builder.fill(Path::rect(node.frame()), color);
}

void ColorView::describe(const Node& node, std::string& out) const {
    out += " " + describeColor(color.resolved(node.environment().colorScheme()));
}

bool ColorView::hitsContent(const Node& node, Point p) const { return color.alpha > 0 && node.frame().contains(p); }

void GradientView::draw(Node& node, DisplayListBuilder& builder) const {
    const Rect& r = node.frame();
    if (linear) {
        builder.fill(Path::rect(r), linear->paint(r));
    } else {
        builder.fill(Path::rect(r), angular->paint(r));
    }
}

bool GradientView::hitsContent(const Node& node, Point p) const { return node.frame().contains(p); }

Size Spacer::sizeThatFits(Node& node, ProposedSize proposal) const {
    double min = length();
    if (node.stackAxis == Axis::horizontal) return {std::max(min, proposal.width.value_or(min)), 0};
    if (node.stackAxis == Axis::vertical) return {0, std::max(min, proposal.height.value_or(min))};
    return {std::max(0.0, proposal.width.value_or(0)), std::max(0.0, proposal.height.value_or(0))};
}

Size Divider::sizeThatFits(Node& node, ProposedSize proposal) const {
    if (node.stackAxis == Axis::horizontal) return {1, proposal.height.value_or(0)};
    return {proposal.width.value_or(0), 1};
}

void Divider::draw(Node& node, DisplayListBuilder& builder) const {
    builder.fill(Path::rect(node.frame()), Color::gray(0.24, 0.29));
}

PLATFORM_UI_PRIMITIVE_HERE(EmptyView);
PLATFORM_UI_PRIMITIVE_HERE(ColorView);
PLATFORM_UI_PRIMITIVE_HERE(GradientView);
PLATFORM_UI_PRIMITIVE_HERE(Group);
PLATFORM_UI_PRIMITIVE_HERE(BranchView);
PLATFORM_UI_PRIMITIVE_HERE(IdentifiedView);
PLATFORM_UI_PRIMITIVE_HERE(Spacer);
PLATFORM_UI_PRIMITIVE_HERE(Divider);

}  // namespace platform
