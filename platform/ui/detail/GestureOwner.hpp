#pragma once
#include "platform/ui/Gesture.hpp"

namespace platform {

class Node;

// A view that takes part in touches with a gesture: one attached with `.gesture`, or a control's own
// (a button's press). The touch dispatcher asks the views around a touched point for theirs and
// knows nothing else of them.
class GestureOwner {
public:
    virtual ~GestureOwner() = default;
    // The gesture as `node`, which shows this view, offers it now.
    virtual AnyGesture gestureFor(Node& node) const = 0;
    // Whether the gesture itself and the gestures and controls inside it are enabled.
    virtual GestureMask gestureMask() const { return GestureMask::all; }
};

}  // namespace platform
