/*
 * Fills the proposed space and centres the content on `point`, measured from the frame's origin.
 */
#include "platform/ui/detail/PositionModifier.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

Size PositionModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    if (proposal.width && proposal.height) return {*proposal.width, *proposal.height};
    // Only an unspecified length needs the content's own size.
    Size child = contentNode(node).sizeThatFits(proposal);
    return {proposal.width.value_or(child.width), proposal.height.value_or(child.height)};
}

void PositionModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(ProposedSize::of(frame.size));
    // Content of 20 by 10 on point (50, 40) starts 40 across and 35 down.
    node.placeChild(child, Rect(frame.origin.x + point.x - s.width / 2, frame.origin.y + point.y - s.height / 2,
                                s.width, s.height));
}

PLATFORM_UI_MODIFIER_HERE(PositionModifier);

}  // namespace platform
