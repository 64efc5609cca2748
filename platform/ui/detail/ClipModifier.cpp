/*
 * Draws the content inside a clip made from the shape at the frame's size.
 */
#include "platform/ui/detail/ClipModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

void ClipModifier::draw(Node& node, DisplayListBuilder& builder) const {
    const Rect& f = node.frame();
    // The shape is laid out at the origin, then moved to the frame's position.
    Path path = shape.path(Rect(0, 0, f.size.width, f.size.height)).transformed(AffineTransform::translation(f.origin.x, f.origin.y));
    builder.pushClip(path);
    builder.recordChildren(node);
    // Ends the clip, which would otherwise also cover whatever is drawn after this node.
    builder.pop();
}

PLATFORM_UI_MODIFIER_HERE(ClipModifier);

}  // namespace platform
