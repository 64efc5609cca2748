#include "ui/Components/Card/CardFrame.hpp"

#include <algorithm>
#include <cmath>

namespace ovrix {

using namespace platform;

FlexFrameModifier CardFrame::frameFor(std::optional<double> offeredWidth) const {
    FlexFrame capped = bounds;
    if (capped.minWidth && offeredWidth && std::isfinite(*offeredWidth)) {
        capped.minWidth = std::min(*capped.minWidth, std::max(0.0, *offeredWidth));
    }
    return FlexFrameModifier(content, capped);
}

Size CardFrame::sizeThatFits(Node& node, ProposedSize proposal) const {
    return frameFor(proposal.width).sizeThatFits(node, proposal);
}

void CardFrame::place(Node& node, const Rect& frame) const { frameFor(frame.size.width).place(node, frame); }

}  // namespace ovrix
