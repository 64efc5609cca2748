/*
 * Declares a modifier that draws a shadow of a given colour, radius and offset with its content.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

class ShadowModifier : public ContentModifier<ShadowModifier> {
public:
    ShadowModifier(AnyView content, Color color, double radius, Size offset)
        : ContentModifier(std::move(content)), color(color), radius(radius), offset(offset) {}
    std::string name() const override { return "Shadow"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    // The shadow takes no room in layout, so changing it keeps the layout the same.
    bool sameLayout(const ShadowModifier&) const { return true; }
    Color color;
    double radius;
    Size offset;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(ShadowModifier);

}  // namespace platform
