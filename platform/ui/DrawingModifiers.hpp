// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_DRAWINGMODIFIERS_HPP
#define PLATFORM_UI_DRAWINGMODIFIERS_HPP
#include <string>

#include "platform/ui/LayoutModifiers.hpp"
#include "platform/ui/Shapes.hpp"

namespace platform {

// Moves the drawing (and where taps land), never the layout.
class OffsetModifier : public ContentModifier<OffsetModifier> {
public:
    OffsetModifier(AnyView content, Size offset) : ContentModifier(std::move(content)), offset(offset) {}
    std::string name() const override { return "Offset"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    bool sameLayout(const OffsetModifier&) const { return true; }
    void animatableValues(AnimatableData& out) const override {
        out.push(offset.width);
        out.push(offset.height);
    }
    void setAnimatableValues(const AnimatableData& v) { offset = {v.at(0), v.at(1)}; }
    Size offset;
};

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
    Angle rotation;
    double scaleX;
    double scaleY;
    UnitPoint anchor;
};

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

// Opacity, blend mode and compositing group: the content drawn into a layer of its own.
class LayerModifier : public ContentModifier<LayerModifier> {
public:
    enum class Kind { opacity, blendMode, compositingGroup };
    LayerModifier(AnyView content, Kind kind, double opacity, BlendMode mode)
        : ContentModifier(std::move(content)), kind(kind), opacity(opacity), mode(mode) {}
    std::string name() const override;
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    bool sameLayout(const LayerModifier&) const { return true; }
    void animatableValues(AnimatableData& out) const override {
        if (kind == Kind::opacity) out.push(opacity);
    }
    void setAnimatableValues(const AnimatableData& v) { opacity = v.at(0); }
    Kind kind;
    double opacity;
    BlendMode mode;
};

// A second view behind (background) or in front of (overlay) the content, proposed the content's
// size and aligned on its layout frame.
class DecorationModifier : public PrimitiveView<DecorationModifier> {
public:
    DecorationModifier(AnyView content, AnyView decoration, Alignment alignment, bool behind)
        : content(std::move(content)), decoration(std::move(decoration)), alignment(alignment), behind(behind) {}
    std::string name() const override { return behind ? "Background" : "Overlay"; }
    void children(std::vector<AnyView>& out) const override {
        out.push_back(content);
        out.push_back(decoration);
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
    void draw(Node& node, DisplayListBuilder& builder) const override;
    bool sameLayout(const DecorationModifier& o) const { return alignment == o.alignment && behind == o.behind; }
    AnyView content;
    AnyView decoration;
    Alignment alignment;
    bool behind;
};

class ClipModifier : public ContentModifier<ClipModifier> {
public:
    ClipModifier(AnyView content, AnyShape shape) : ContentModifier(std::move(content)), shape(std::move(shape)) {}
    std::string name() const override { return "Clip"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    bool sameLayout(const ClipModifier&) const { return true; }
    AnyShape shape;
};

// Keeps the content where the mask (laid out in the content's frame) draws.
class MaskModifier : public PrimitiveView<MaskModifier> {
public:
    MaskModifier(AnyView content, AnyView mask) : content(std::move(content)), mask(std::move(mask)) {}
    std::string name() const override { return "Mask"; }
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

class ShadowModifier : public ContentModifier<ShadowModifier> {
public:
    ShadowModifier(AnyView content, Color color, double radius, Size offset)
        : ContentModifier(std::move(content)), color(color), radius(radius), offset(offset) {}
    std::string name() const override { return "Shadow"; }
    void draw(Node& node, DisplayListBuilder& builder) const override;
    bool sameLayout(const ShadowModifier&) const { return true; }
    Color color;
    double radius;
    Size offset;
};


PLATFORM_UI_MODIFIER_ELSEWHERE(OffsetModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(TransformModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(Rotation3DModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(LayerModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(ClipModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(ShadowModifier);
PLATFORM_UI_PRIMITIVE_ELSEWHERE(DecorationModifier);
PLATFORM_UI_PRIMITIVE_ELSEWHERE(MaskModifier);

}  // namespace platform
#endif  // PLATFORM_UI_DRAWINGMODIFIERS_HPP
