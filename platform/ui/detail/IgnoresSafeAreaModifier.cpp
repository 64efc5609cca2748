/*
 * Stretches a placed frame over the node's safe-area insets at the chosen edges and centres the
 * content in it.
 */
#include "platform/ui/detail/IgnoresSafeAreaModifier.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

void IgnoresSafeAreaModifier::place(Node& node, const Rect& frame) const {
    EdgeInsets grow;
    EdgeInsets& safe = node.safeAreaInsets;
    // The swap moves the inset out of the node and into grow, so the node no longer reports an
    // inset it has covered. A top inset of 40 lifts the frame by 40 and adds 40 to its height.
    if (contains(edges, Edges::top)) std::swap(grow.top, safe.top);
    if (contains(edges, Edges::leading)) std::swap(grow.leading, safe.leading);
    if (contains(edges, Edges::bottom)) std::swap(grow.bottom, safe.bottom);
    if (contains(edges, Edges::trailing)) std::swap(grow.trailing, safe.trailing);
    Rect grown(frame.origin.x - grow.leading, frame.origin.y - grow.top, frame.size.width + grow.leading + grow.trailing,
               frame.size.height + grow.top + grow.bottom);
    node.placeFrameOnly(grown);
    Node& child = contentNode(node);
    Size s = child.sizeThatFits(ProposedSize::of(grown.size));
    node.placeChild(child, Rect(Alignment::center().place(s, grown), s));
}

PLATFORM_UI_MODIFIER_HERE(IgnoresSafeAreaModifier);

}  // namespace platform
