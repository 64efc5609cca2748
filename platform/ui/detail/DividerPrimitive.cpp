/*
 * A grey line one unit thick that runs across its stack.
 */
#include "platform/ui/detail/DividerPrimitive.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

Size DividerPrimitive::sizeThatFits(Node& node, ProposedSize proposal) const {
    // Side by side, the line stands upright: a proposed height of 40 gives 1x40, none gives 1x0.
    if (node.stackAxis == Axis::horizontal) return {1, proposal.height.value_or(0)};
    return {proposal.width.value_or(0), 1};
}

void DividerPrimitive::draw(Node& node, DisplayListBuilder& builder) const {
    builder.fill(Path::rect(node.frame()), Color::gray(0.24, 0.29));
}

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(Divider, ui_detail::DividerPrimitive);

}  // namespace platform
