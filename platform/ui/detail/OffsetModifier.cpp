#include "platform/ui/detail/OffsetModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

void OffsetModifier::draw(Node& node, DisplayListBuilder& builder) const {
    builder.pushTransform(AffineTransform::translation(offset.width, offset.height));
    builder.recordChildren(node);
    builder.pop();
}

void OffsetModifier::describe(const Node&, std::string& out) const {
    out += " " + number(offset.width) + "," + number(offset.height);
}

PLATFORM_UI_MODIFIER_HERE(OffsetModifier);

}  // namespace platform
