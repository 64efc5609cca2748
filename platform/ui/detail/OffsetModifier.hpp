/*
 * Declares a modifier that shifts its content by `offset` when drawing, and lets that offset
 * animate.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// Moves the drawing (and where taps land), never the layout.
class OffsetModifier : public ContentModifier<OffsetModifier> {
public:
    OffsetModifier(AnyView content, Size offset) : ContentModifier(std::move(content)), offset(offset) {}
    std::string name() const override { return "Offset"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    // A changed offset keeps the layout, since it is applied only while drawing.
    bool sameLayout(const OffsetModifier&) const { return true; }
    // Width goes in slot 0 and height in slot 1; setAnimatableValues reads them back by these
    // positions.
    void animatableValues(AnimatableData& out) const override {
        out.push(offset.width);
        out.push(offset.height);
    }
    void setAnimatableValues(const AnimatableData& v) { offset = {v.at(0), v.at(1)}; }
    Size offset;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(OffsetModifier);

}  // namespace platform
