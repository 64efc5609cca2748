/*
 * Measures and places layered children through the node's overlay helpers; the alignment matters
 * only to placing.
 */
#include "platform/ui/detail/ZStackPrimitive.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

Size ZStackPrimitive::sizeThatFits(Node& node, ProposedSize proposal) const {
    // Done before the overlay is measured, so no layout child enters it with a stack axis still
    // set.
    for (Node* kid : node.layoutChildren()) kid->stackAxis.reset();
    return node.overlaySizeThatFits(proposal);
}

void ZStackPrimitive::place(Node& node, const Rect& frame) const { node.placeOverlay(frame, alignment); }

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(ZStack, ui_detail::ZStackPrimitive);

}  // namespace platform
