/*
 * Measures, places and records a view together with its decoration. Child 0 is the content and
 * child 1 the decoration, the order in which children() pushes them.
 */
#include "platform/ui/detail/DecorationModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

Size DecorationModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return ui_detail::contentSizeThatFits(node, proposal);
}

void DecorationModifier::place(Node& node, const Rect& frame) const { ui_detail::placeOnContent(node, frame, alignment); }

// What is recorded later paints on top, so a background goes first.
void DecorationModifier::draw(Node& node, DisplayListBuilder& builder) const {
    if (behind) {
        builder.record(contentNode(node, 1));
        builder.record(contentNode(node, 0));
    } else {
        builder.record(contentNode(node, 0));
        builder.record(contentNode(node, 1));
    }
}

PLATFORM_UI_PRIMITIVE_HERE(DecorationModifier);

}  // namespace platform
