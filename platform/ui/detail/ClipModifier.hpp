/*
 * Limits what the content draws to a shape without touching its layout.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/Shapes.hpp"

namespace platform {

class ClipModifier : public ContentModifier<ClipModifier> {
public:
    ClipModifier(AnyView content, AnyShape shape) : ContentModifier(std::move(content)), shape(std::move(shape)) {}
    std::string name() const override { return "Clip"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    // True whatever the shapes, since the shape is used in drawing only: a new one does not count
    // as a layout change.
    bool sameLayout(const ClipModifier&) const { return true; }
    AnyShape shape;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(ClipModifier);

}  // namespace platform
