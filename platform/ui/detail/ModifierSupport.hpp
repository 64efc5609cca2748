#pragma once
#include <string>

#include "platform/functional/Closure.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Alignment.hpp"

namespace platform {

class Node;

// Runs `event` after the current reconciliation, in order with the other lifecycle events.
void queueLifecycleEvent(Node& node, Closure<void()> event);

namespace ui_detail {
// A length as tree dumps show it ("%g").
std::string number(double v);
// The union of the frames of the node and everything below it.
Rect subtreeFrames(const Node& node);
// A modifier whose second child lies on its content (background, overlay, mask): the size is the
// content's; the content is centred in the frame and the second child, proposed the content's size,
// is aligned on the content's frame.
Size contentSizeThatFits(Node& node, ProposedSize proposal);
void placeOnContent(Node& node, const Rect& frame, Alignment alignment);
}  // namespace ui_detail

}  // namespace platform
