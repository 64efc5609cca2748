#pragma once
#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/ui/Gesture.hpp"

namespace platform {

class Node;
struct NodeToken;

// Routes one touch at a time to the gestures of the views around the view hit where it went down
// (GestureOwner: gestures attached to views, and controls' own, such as a press), innermost first.
// Recognition is exclusive: the first recognizer that takes the touch (a drag past its minimum
// distance, a tap or a press lifting) cancels the others, and at the same moment the innermost wins,
// so a control or tap inside a tappable or draggable container wins a tap, while a drag on the
// container cancels the press of a control it started on. Disabled gestures, and those inside a
// gesture whose mask leaves out its subviews, take no part.
class OVRIX_API TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // A touch begins at `point` (the root's space) on `hit`, the frontmost node drawn there as the
    // host's hit test found it (null: nothing). One that begins while one is held cancels the held
    // one first; a host that hit-tests after that cancel cancels it itself (touchCancel).
    void touchDown(Point point, Node* hit);
    void touchMove(Point point);
    // True when a gesture recognized the touch.
    bool touchUp(Point point);
    void touchCancel();
    // True when the touch going on met at least one enabled gesture.
    bool isTracking() const { return tracking_; }
    bool hasHandlers() const { return !entries_.empty(); }

private:
    struct Entry;
    TouchSample sampleFor(const Entry& entry, Point point) const;
    AnyGesture latest(const Entry& entry) const;
    void cancelOthers(std::size_t winner);
    void dropOrphans();
    void finish();

    std::vector<Entry> entries_;   // innermost first
    std::vector<Entry> previous_;  // the last touch's, for tap series
    bool tracking_ = false;
};

}  // namespace platform
