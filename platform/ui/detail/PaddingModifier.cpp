/*
 * Lays content out inside insets: sizing takes them off the proposal and adds them back to the
 * answer, and placing takes them off the frame.
 */
#include "platform/ui/detail/PaddingModifier.hpp"

#include <algorithm>

#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

namespace {
// An unspecified length stays unspecified, and a length shorter than the insets becomes 0, not
// negative.
std::optional<double> shrink(std::optional<double> length, double by) {
    if (!length) return std::nullopt;
    return std::max(0.0, *length - by);
}
}  // namespace

Size PaddingModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    double h = insets.leading + insets.trailing;
    double v = insets.top + insets.bottom;
    Size child = contentNode(node).sizeThatFits({shrink(proposal.width, h), shrink(proposal.height, v)});
    // With 16 on both sides, a proposed width of 100 offers the content 68; if it takes 50, the
    // result is 82.
    return {child.width + h, child.height + v};
}

void PaddingModifier::place(Node& node, const Rect& frame) const {
    Rect inner(frame.origin.x + insets.leading, frame.origin.y + insets.top,
               std::max(0.0, frame.size.width - insets.leading - insets.trailing),
               std::max(0.0, frame.size.height - insets.top - insets.bottom));
    Node& child = contentNode(node);
    // The content is measured again because the frame can differ from the earlier proposal; if
    // smaller than the inner rectangle, it is centred there.
    Size s = child.sizeThatFits(ProposedSize::of(inner.size));
    node.placeChild(child, Rect(Alignment::center().place(s, inner), s));
}

void PaddingModifier::describe(const Node&, std::string& out) const {
    if (insets.top == insets.leading && insets.top == insets.bottom && insets.top == insets.trailing) {
        out += " " + number(insets.top);
    } else {
        out += " " + number(insets.top) + "," + number(insets.leading) + "," + number(insets.bottom) + "," +
               number(insets.trailing);
    }
}

PLATFORM_UI_MODIFIER_HERE(PaddingModifier);

}  // namespace platform
