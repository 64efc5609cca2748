/*
 * Declares a modifier that surrounds its content with insets and so takes part in both sizing and
 * placing.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

class PaddingModifier : public ContentModifier<PaddingModifier> {
public:
    PaddingModifier(AnyView content, EdgeInsets insets) : ContentModifier(std::move(content)), insets(insets) {}
    std::string name() const override { return "Padding"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void describe(const Node&, std::string& out) const override;
    // Insets change sizes and positions, so different ones must compare as a different layout,
    // unlike in modifiers that only draw.
    bool sameLayout(const PaddingModifier& o) const { return insets == o.insets; }
    EdgeInsets insets;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(PaddingModifier);

}  // namespace platform
