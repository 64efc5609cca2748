/*
 * Draws content through a projection built from its frame, leaving layout untouched.
 */
#include "platform/ui/detail/Rotation3DModifier.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;
using ui_detail::subtreeFrames;

ProjectiveTransform Rotation3DModifier::projection(const Rect& frame) const {
    // A 200 by 100 frame with perspective 0.5 puts the eye at 400. Zero or less puts it at
    // infinity, which also avoids dividing by zero.
    double eyeDistance = perspective > 0 ? std::max(frame.width(), frame.height()) / perspective : INFINITY;
    return ProjectiveTransform::rotation3D(angle, axis, frame.point(anchor), anchorZ, eyeDistance);
}

void Rotation3DModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // Strokes and antialiasing reach a little past the frames; the picture is cut at its bounds.
    constexpr double kMargin = 8;
    // The negative inset grows the bounds. They cover the whole subtree, since descendants can lie
    // outside this node's frame, while the projection uses the node's frame alone.
    builder.pushProjection(projection(node.frame()), subtreeFrames(node).insetBy(-kMargin, -kMargin),
                           node.frame().point(anchor), builder.showsAnimatedValues(node));
    builder.recordChildren(node);
    builder.pop();
}

void Rotation3DModifier::describe(const Node&, std::string& out) const {
    out += " " + number(angle.degrees()) + "deg about " + number(axis.x) + "," + number(axis.y) + "," + number(axis.z);
}

PLATFORM_UI_MODIFIER_HERE(Rotation3DModifier);

}  // namespace platform
