/*
 * Lets the content choose its own size on the chosen axes, whatever space is offered there.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

class FixedSizeModifier : public ContentModifier<FixedSizeModifier> {
public:
    FixedSizeModifier(AnyView content, bool horizontal, bool vertical)
        : ContentModifier(std::move(content)), horizontal(horizontal), vertical(vertical) {}
    std::string name() const override { return "FixedSize"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const FixedSizeModifier& o) const { return horizontal == o.horizontal && vertical == o.vertical; }
    bool horizontal;
    bool vertical;

private:
    // Measuring and placing both go through here, so they agree on which axes are free. With only
    // horizontal set, a 100x50 proposal reaches the content as unspecified x 50.
    ProposedSize childProposal(ProposedSize proposal) const {
        return {horizontal ? std::nullopt : proposal.width, vertical ? std::nullopt : proposal.height};
    }
};

PLATFORM_UI_MODIFIER_ELSEWHERE(FixedSizeModifier);

}  // namespace platform
