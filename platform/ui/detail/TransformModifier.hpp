#pragma once
#include <string>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/ui/ContentModifier.hpp"

namespace platform {

// Rotation and scale about an anchor of the layout frame; drawing only.
class TransformModifier : public ContentModifier<TransformModifier> {
public:
    TransformModifier(AnyView content, Angle rotation, double scaleX, double scaleY, UnitPoint anchor)
        : ContentModifier(std::move(content)), rotation(rotation), scaleX(scaleX), scaleY(scaleY), anchor(anchor) {}
    std::string name() const override { return rotation == Angle::zero() ? "Scale" : "Rotation"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    bool sameLayout(const TransformModifier&) const { return true; }
    void animatableValues(AnimatableData& out) const override {
        out.push(rotation.radians());
        out.push(scaleX);
        out.push(scaleY);
    }
    void setAnimatableValues(const AnimatableData& v) {
        rotation = Angle::radians(v.at(0));
        scaleX = v.at(1);
        scaleY = v.at(2);
    }
    // Layout space → the parent's drawing space, for a view laid out in `frame`.
    AffineTransform transformIn(const Rect& frame) const;

    Angle rotation;
    double scaleX;
    double scaleY;
    UnitPoint anchor;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(TransformModifier);

}  // namespace platform
