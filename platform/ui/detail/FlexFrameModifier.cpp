/*
 * Sizes a frame between optional bounds, one axis at a time. The content is measured with a
 * clamped proposal, then the frame's own size is resolved from that result and the original
 * proposal.
 */
#include "platform/ui/detail/FlexFrameModifier.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

namespace {
// The ideal stands in for a missing proposal; with neither, the axis stays unspecified. With min
// 50 and max 200, a proposal of 300 becomes 200.
std::optional<double> clampProposal(std::optional<double> proposed, std::optional<double> min, std::optional<double> ideal,
                                    std::optional<double> max) {
    std::optional<double> p = proposed ? proposed : ideal;
    if (!p) return std::nullopt;
    double v = *p;
    if (max) v = std::min(v, *max);
    if (min) v = std::max(v, *min);
    return v;
}

double resolve(std::optional<double> proposed, std::optional<double> min, std::optional<double> ideal,
               std::optional<double> max, double child) {
    // Without min or max the frame follows the child, unless an ideal answers a missing proposal.
    if (!min && !max) return (!proposed && ideal) ? *ideal : child;
    double p = proposed ? *proposed : (ideal ? *ideal : child);
    double r = child;
    // A min lets the frame shrink below the child: min 50, proposed 30, child 80 gives 50.
    if (min) r = std::max(*min, std::min(r, p));
    // A max lets it grow: max 200, proposed 300, child 80 gives 200.
    if (max) r = std::min(*max, std::max(r, p));
    return r;
}
}  // namespace

ProposedSize FlexFrameModifier::childProposal(ProposedSize proposal) const {
    return {clampProposal(proposal.width, bounds.minWidth, bounds.idealWidth, bounds.maxWidth),
            clampProposal(proposal.height, bounds.minHeight, bounds.idealHeight, bounds.maxHeight)};
}

Size FlexFrameModifier::sizeThatFits(Node& node, ProposedSize proposal) const {
    Size child = contentNode(node).sizeThatFits(childProposal(proposal));
    return {resolve(proposal.width, bounds.minWidth, bounds.idealWidth, bounds.maxWidth, child.width),
            resolve(proposal.height, bounds.minHeight, bounds.idealHeight, bounds.maxHeight, child.height)};
}

void FlexFrameModifier::place(Node& node, const Rect& frame) const {
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(childProposal(ProposedSize::of(frame.size)));
    node.placeChild(child, Rect(bounds.alignment.place(s, frame), s));
}

PLATFORM_UI_MODIFIER_HERE(FlexFrameModifier);

}  // namespace platform
