/*
 * Sizes a spacer by the axis of the stack that holds it.
 */
#include "platform/ui/detail/SpacerPrimitive.hpp"

#include <algorithm>

#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

Size SpacerPrimitive::sizeThatFits(Node& node, ProposedSize proposal) const {
    double min = length();
    // With a minimum of 8, a proposal of 0 or none gives 8, and 50 gives 50. The zero height keeps
    // the spacer from thickening the stack.
    if (node.stackAxis == Axis::horizontal) return {std::max(min, proposal.width.value_or(min)), 0};
    if (node.stackAxis == Axis::vertical) return {0, std::max(min, proposal.height.value_or(min))};
    return {std::max(0.0, proposal.width.value_or(0)), std::max(0.0, proposal.height.value_or(0))};
}

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(Spacer, ui_detail::SpacerPrimitive);

}  // namespace platform
