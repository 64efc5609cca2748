#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// A turn in space about `axis` through the anchor (and `anchorZ` in front of the view), seen with
// perspective: the eye stands max(width, height) ÷ perspective in front of the view (0: no
// perspective). Drawing only; the angle animates.
class Rotation3DModifier : public ContentModifier<Rotation3DModifier> {
public:
    Rotation3DModifier(AnyView content, Angle angle, Vector3 axis, UnitPoint anchor, double anchorZ, double perspective)
        : ContentModifier(std::move(content)), angle(angle), axis(axis), anchor(anchor), anchorZ(anchorZ),
          perspective(perspective) {}
    std::string name() const override { return "Rotation3D"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    bool sameLayout(const Rotation3DModifier&) const { return true; }
    void animatableValues(AnimatableData& out) const override { out.push(angle.radians()); }
    void setAnimatableValues(const AnimatableData& v) { angle = Angle::radians(v.at(0)); }
    // The projection drawn for a layout frame.
    ProjectiveTransform projection(const Rect& frame) const;
    Angle angle;
    Vector3 axis;
    UnitPoint anchor;
    double anchorZ;
    double perspective;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(Rotation3DModifier);

}  // namespace platform
