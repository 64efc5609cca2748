/*
 * Declares a view with two children, a content and a mask, that takes its layout from the content.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// Keeps the content where the mask (laid out in the content's frame) draws.
class MaskModifier : public PrimitiveView<MaskModifier> {
public:
    MaskModifier(AnyView content, AnyView mask) : content(std::move(content)), mask(std::move(mask)) {}
    std::string name() const override { return "Mask"; }
    // This order fixes the child indices: sizing, placing and drawing take child 0 as the content
    // and child 1 as the mask, so swapping the two would reverse their roles.
    void children(std::vector<AnyView>& out) const override {
        out.push_back(content);
        out.push_back(mask);
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void draw(Node& node, DisplayListBuilder& builder) const override;
    bool sameLayout(const MaskModifier&) const { return true; }
    AnyView content;
    AnyView mask;
};

PLATFORM_UI_PRIMITIVE_ELSEWHERE(MaskModifier);

}  // namespace platform
