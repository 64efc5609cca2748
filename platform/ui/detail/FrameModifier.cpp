/*
 * Gives content a fixed width, height or both, and aligns it in the resulting frame.
 */
#include "platform/ui/detail/FrameModifier.hpp"

#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

Size FrameModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    // A fixed side replaces the proposed one: width 100 alone turns 300x200 into 100x200.
    ProposedSize inner{width ? width : proposal.width, height ? height : proposal.height};
    // With both sides fixed the answer is known, so the content is not measured here.
    Size child = (width && height) ? Size{*width, *height} : contentNode(node).sizeThatFits(inner);
    return {width.value_or(child.width), height.value_or(child.height)};
}

void FrameModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(ProposedSize::of(frame.size));
    node.placeChild(child, Rect(alignment.place(s, frame), s));
}

void FrameModifier::describe(const Node&, std::string& out) const {
    // A free side shows as a dash, as in " 100x-".
    out += " " + (width ? number(*width) : std::string("-")) + "x" + (height ? number(*height) : std::string("-"));
}

PLATFORM_UI_MODIFIER_HERE(FrameModifier);

}  // namespace platform
