/*
 * Keeps content to a width-to-height ratio by changing the size proposed to it, not by scaling
 * what it draws.
 */
#pragma once
#include <optional>
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

class AspectRatioModifier : public ContentModifier<AspectRatioModifier> {
public:
    AspectRatioModifier(AnyView content, std::optional<double> ratio, ContentMode mode)
        : ContentModifier(std::move(content)), ratio(ratio), mode(mode) {}
    std::string name() const override { return "AspectRatio"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    // Either field alters the proposal, so both must match for the layout to be the same.
    bool sameLayout(const AspectRatioModifier& o) const { return ratio == o.ratio && mode == o.mode; }
    // Width divided by height; when empty, the content's ideal size gives it, or 1 if that has no
    // height.
    std::optional<double> ratio;
    ContentMode mode;

private:
    ProposedSize childProposal(Node& node, ProposedSize proposal) const;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(AspectRatioModifier);

}  // namespace platform
