#include "platform/ui/detail/OffsetModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

void OffsetModifier::draw(Node& node, DisplayListBuilder& builder) const {
    const AffineTransform t = AffineTransform::translation(offset.width, offset.height);
    // Animated, what it holds stays the same: it may be drawn from a picture of it at rest.
    if (const auto* resting = builder.showsAnimatedValues(node) ? dynamic_cast<const OffsetModifier*>(node.primitive()) : nullptr) {
        builder.pushMotion(t, AffineTransform::translation(resting->offset.width, resting->offset.height), &node);
    } else {
        builder.pushTransform(t);
    }
    builder.recordChildren(node);
    builder.pop();
}

void OffsetModifier::describe(const Node&, std::string& out) const {
    out += " " + number(offset.width) + "," + number(offset.height);
}

PLATFORM_UI_MODIFIER_HERE(OffsetModifier);

}  // namespace platform
