#include "ui/Components/Card/CardFrame.hpp"

#include <algorithm>
#include <cmath>

// The card is the runtime's flexible frame with its minimum width capped.
#include "platform/ui/detail/FlexFrameModifier.hpp"

namespace ovrix {

using namespace platform;

namespace {
// The plain flexible frame for this proposal: the minimum width capped at the offered width.
FlexFrameModifier frameFor(const CardFrame& card, std::optional<double> offeredWidth) {
    FlexFrame capped = card.bounds;
    if (capped.minWidth && offeredWidth && std::isfinite(*offeredWidth)) {
        capped.minWidth = std::min(*capped.minWidth, std::max(0.0, *offeredWidth));
    }
    return FlexFrameModifier(card.content, capped);
}
}  // namespace

Size CardFrame::sizeThatFits(Node& node, ProposedSize proposal) const {
    return frameFor(*this, proposal.width).sizeThatFits(node, proposal);
}

void CardFrame::place(Node& node, const Rect& frame) const { frameFor(*this, frame.size.width).place(node, frame); }

}  // namespace ovrix
