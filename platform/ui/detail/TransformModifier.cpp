#include "platform/ui/detail/TransformModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

AffineTransform TransformModifier::transformIn(const Rect& frame) const {
    Point a = frame.point(anchor);
    // Into the anchor's space, scale and turn there, and back.
    return AffineTransform::translation(-a.x, -a.y)
        .concatenating(AffineTransform::scale(scaleX, scaleY))
        .concatenating(AffineTransform::rotation(rotation))
        .concatenating(AffineTransform::translation(a.x, a.y));
}

void TransformModifier::draw(Node& node, DisplayListBuilder& builder) const {
    const AffineTransform t = transformIn(node.frame());
    // Animated, what it holds stays the same: it may be drawn from a picture of it at rest.
    const auto* resting = builder.showsAnimatedValues(node) ? dynamic_cast<const TransformModifier*>(node.primitive()) : nullptr;
    if (resting) {
        builder.pushMotion(t, resting->transformIn(node.frame()), &node);
    } else {
        builder.pushTransform(t);
    }
    builder.recordChildren(node);
    builder.pop();
}

void TransformModifier::describe(const Node&, std::string& out) const {
    if (rotation != Angle::zero()) out += " " + number(rotation.degrees()) + "deg";
    if (scaleX != 1 || scaleY != 1) out += " x" + number(scaleX) + (scaleX == scaleY ? "" : "," + number(scaleY));
}

PLATFORM_UI_MODIFIER_HERE(TransformModifier);

}  // namespace platform
