#include "platform/ui/detail/TransformModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

void TransformModifier::draw(Node& node, DisplayListBuilder& builder) const {
    Point a = node.frame().point(anchor);
    // Into the anchor's space, scale and turn there, and back.
    AffineTransform t = AffineTransform::translation(-a.x, -a.y)
                            .concatenating(AffineTransform::scale(scaleX, scaleY))
                            .concatenating(AffineTransform::rotation(rotation))
                            .concatenating(AffineTransform::translation(a.x, a.y));
    builder.pushTransform(t);
    builder.recordChildren(node);
    builder.pop();
}

void TransformModifier::describe(const Node&, std::string& out) const {
    if (rotation != Angle::zero()) out += " " + number(rotation.degrees()) + "deg";
    if (scaleX != 1 || scaleY != 1) out += " x" + number(scaleX) + (scaleX == scaleY ? "" : "," + number(scaleY));
}

PLATFORM_UI_MODIFIER_HERE(TransformModifier);

}  // namespace platform
