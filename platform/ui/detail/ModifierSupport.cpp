/*
 * Shares number text, subtree bounds and the layout of a second child on its content between
 * modifiers.
 */
#include "platform/ui/detail/ModifierSupport.hpp"

#include <cstdio>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/Node.hpp"

namespace platform::ui_detail {

std::string number(double v) {
    // "%g" keeps six significant digits, so 32 characters are enough: 1234567 becomes 1.23457e+06.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

Rect subtreeFrames(const Node& node) {
    Rect r = node.frame();
    for (const auto& child : node.children()) r = r.unionWith(subtreeFrames(*child));
    return r;
}

Size contentSizeThatFits(Node& node, ProposedSize proposal) { return contentNode(node, 0).sizeThatFits(proposal); }

void placeOnContent(Node& node, const Rect& frame, Alignment alignment) {
    Node& main = contentNode(node, 0);
    // In a 100 by 50 frame, content of 60 by 20 lands 20 across and 15 down, and the second child
    // is proposed 60 by 20.
    Size s = main.sizeThatFits(ProposedSize::of(frame.size));
    Rect mainFrame(Alignment::center().place(s, frame), s);
    node.placeChild(main, mainFrame);
    Node& second = contentNode(node, 1);
    Size d = second.sizeThatFits(ProposedSize::of(s));
    node.placeChild(second, Rect(alignment.place(d, mainFrame), d));
}

}  // namespace platform::ui_detail
