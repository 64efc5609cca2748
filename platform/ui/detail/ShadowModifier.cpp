#include "platform/ui/detail/ShadowModifier.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::subtreeFrames;

void ShadowModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // The blur runs over the layer's whole surface: bound it to the content and its shadow, with a
    // margin for strokes that reach past their frames.
    double margin = 2 * radius + std::max(std::abs(offset.width), std::abs(offset.height)) + 8;
    Rect bounds = subtreeFrames(node).insetBy(-margin, -margin);
    builder.pushClip(Path::rect(bounds));
    builder.pushShadow(color, radius, offset);
    builder.recordChildren(node);
    builder.pop();
    builder.pop();
}

PLATFORM_UI_MODIFIER_HERE(ShadowModifier);

}  // namespace platform
