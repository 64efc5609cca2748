/*
 * Fills a node's frame with one colour, prints that colour in tree dumps and answers hit tests for
 * it.
 */
#include "platform/ui/detail/ColorViewPrimitive.hpp"

#include <cstdio>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

std::string describeColor(const Color& c) {
    char text[64];
    // Three significant digits per component, so a third prints as 0.333.
    std::snprintf(text, sizeof text, "rgba(%.3g,%.3g,%.3g,%.3g)", c.red, c.green, c.blue, c.alpha);
    return text;
}

void ColorViewPrimitive::draw(Node& node, DisplayListBuilder& builder) const {
    builder.fill(Path::rect(node.frame()), color);
}

void ColorViewPrimitive::describe(const Node& node, std::string& out) const {
    out += " " + describeColor(color.resolved(node.environment().colorScheme()));
}

// A colour with zero alpha takes no hits, even inside the frame; any alpha above zero is enough.
bool ColorViewPrimitive::hitsContent(const Node& node, Point p) const { return color.alpha > 0 && node.frame().contains(p); }

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(ColorView, ui_detail::ColorViewPrimitive);

}  // namespace platform
