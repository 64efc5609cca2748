/*
 * Proposes to the content a size of the wanted ratio, then takes the size the content answers
 * with. Measuring and placing share childProposal(), so both follow the same rule.
 */
#include "platform/ui/detail/AspectRatioModifier.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/Node.hpp"

namespace platform {

ProposedSize AspectRatioModifier::childProposal(Node& node, ProposedSize proposal) const {
    double r = 1;
    if (ratio) {
        r = *ratio;
    } else {
        Size ideal = contentNode(node).sizeThatFits(ProposedSize::unspecified());
        r = ideal.height > 0 ? ideal.width / ideal.height : 1;
    }
    // Written as a negation so that NaN is turned away along with zero and negative ratios; the
    // divisions below need a positive, finite one.
    if (!(r > 0) || !std::isfinite(r)) return proposal;
    if (proposal.width && proposal.height) {
        double w = *proposal.width;
        double h = *proposal.height;
        double byHeight = h * r;
        // With ratio 2 in 100 by 100, byHeight is 200: fitting takes width 100 and proposes 100 by
        // 50, filling takes 200 and proposes 200 by 100.
        double width = mode == ContentMode::aspectFill ? std::max(w, byHeight) : std::min(w, byHeight);
        if (!std::isfinite(width)) return proposal;
        return {width, width / r};
    }
    if (proposal.width) return {*proposal.width, *proposal.width / r};
    if (proposal.height) return {*proposal.height * r, *proposal.height};
    Size ideal = contentNode(node).sizeThatFits(ProposedSize::unspecified());
    return {ideal.width, ideal.width / r};
}

Size AspectRatioModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    return contentNode(node).sizeThatFits(childProposal(node, proposal));
}

void AspectRatioModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(childProposal(node, ProposedSize::of(frame.size)));
    // The content may answer with a size other than the frame's, so it is centred at its own size.
    node.placeChild(child, Rect(Alignment::center().place(s, frame), s));
}

PLATFORM_UI_MODIFIER_HERE(AspectRatioModifier);

}  // namespace platform
