/*
 * A frame that can stretch or shrink within bounds, with the content aligned inside it.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/FlexFrame.hpp"

namespace platform {

class FlexFrameModifier : public ContentModifier<FlexFrameModifier> {
public:
    FlexFrameModifier(AnyView content, FlexFrame bounds) : ContentModifier(std::move(content)), bounds(bounds) {}
    std::string name() const override { return "FlexFrame"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    bool sameLayout(const FlexFrameModifier& o) const { return bounds == o.bounds; }
    FlexFrame bounds;

private:
    // Used for measuring and for placing, so the content is held to the same bounds both times,
    // though place starts from the final frame size.
    ProposedSize childProposal(ProposedSize proposal) const;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(FlexFrameModifier);

}  // namespace platform
