#include "platform/ui/detail/LayerModifier.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

using ui_detail::number;

std::string LayerModifier::name() const {
    switch (kind) {
        case Kind::opacity: return "Opacity";
        case Kind::blendMode: return "BlendMode";
        case Kind::compositingGroup: return "CompositingGroup";
    }
    return "Layer";
}

void LayerModifier::draw(Node& node, DisplayListBuilder& builder) const {
    // An opaque opacity needs no layer of its own: the drawing is the same without it.
    if (kind == Kind::opacity && opacity >= 1) {
        builder.recordChildren(node);
        return;
    }
    if (kind == Kind::opacity && builder.showsAnimatedValues(node)) {
        builder.pushFade(opacity, &node);  // what it holds stays the same while it fades
    } else {
        builder.pushLayer(opacity, mode);
    }
    builder.recordChildren(node);
    builder.pop();
}

void LayerModifier::describe(const Node&, std::string& out) const {
    if (kind == Kind::opacity) out += " " + number(opacity);
}

PLATFORM_UI_MODIFIER_HERE(LayerModifier);

}  // namespace platform
