/*
 * Sizes and places the mask on its content through the shared helpers, then records both in one
 * group.
 */
#include "platform/ui/detail/MaskModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

Size MaskModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return ui_detail::contentSizeThatFits(node, proposal);
}

void MaskModifier::place(Node& node, const Rect& frame) const {
    ui_detail::placeOnContent(node, frame, Alignment::center());
}

void MaskModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // Order matters: the content is recorded before beginMaskContent and the mask after it; pop
    // closes the group.
    builder.pushMask();
    builder.record(contentNode(node, 0));
    builder.beginMaskContent();
    builder.record(contentNode(node, 1));
    builder.pop();
}

PLATFORM_UI_PRIMITIVE_HERE(MaskModifier);

}  // namespace platform
