/*
 * Measures and places content with the fixed axes left unproposed.
 */
#include "platform/ui/detail/FixedSizeModifier.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

Size FixedSizeModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return contentNode(node).sizeThatFits(childProposal(proposal));
}

void FixedSizeModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    // The child may come out larger than the frame; it then overhangs both sides equally.
    Size s = child.sizeThatFits(childProposal(ProposedSize::of(frame.size)));
    node.placeChild(child, Rect(Alignment::center().place(s, frame), s));
}

PLATFORM_UI_MODIFIER_HERE(FixedSizeModifier);

}  // namespace platform
