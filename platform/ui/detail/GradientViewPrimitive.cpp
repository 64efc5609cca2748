/*
 * Fills the node's frame with a linear or angular gradient.
 */
#include "platform/ui/detail/GradientViewPrimitive.hpp"

#include "platform/ui/DisplayList.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

void GradientViewPrimitive::draw(Node& node, DisplayListBuilder& builder) const {
    const Rect& r = node.frame();
    // Exactly one branch is dereferenced, so angular must be set whenever linear is not.
    if (linear) {
        builder.fill(Path::rect(r), linear->paint(r));
    } else {
        builder.fill(Path::rect(r), angular->paint(r));
    }
}

// The whole frame takes touches, even where the gradient is see-through.
bool GradientViewPrimitive::hitsContent(const Node& node, Point p) const { return node.frame().contains(p); }

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(GradientView, ui_detail::GradientViewPrimitive);

}  // namespace platform
