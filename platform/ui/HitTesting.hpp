#pragma once
#include "platform/graphics/Geometry.hpp"

namespace platform {

class Node;

// Hit testing in drawn geometry. Points are in the root's drawing space; each node is tested where
// its last recording drew it (offsets, scales and rotations included).

// True when the node itself draws content at the point, allows hit testing, and no clip, clip shape
// or mask around it hides the point.
bool drawnContentHits(const Node& node, Point point);

// True when any node of the subtree draws content at the point (a mask's shape, say).
bool subtreeDrawsAt(const Node& node, Point point);

// Maps a point of the root's drawing space into the node's layout space as it was drawn.
bool toLayoutSpace(const Node& node, Point point, Point& out);

}  // namespace platform
