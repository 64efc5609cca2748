#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/ui/Gesture.hpp"

namespace platform {

class Node;
struct NodeToken;

// Routes one touch at a time to the gestures and buttons around the view hit where it went down,
// innermost first. Recognition is exclusive: the first recognizer that takes the touch (a drag past
// its minimum distance, a tap or button lifting) cancels the others, and at the same moment the
// innermost wins, so a button or tap inside a tappable or draggable container wins a tap, while a
// drag on the container cancels the press of a button it started on. A button's press is also
// cancelled, for good, when the touch goes more than `buttonPressMargin` outside the button's frame
// (as drawn when the touch began). Disabled gestures and buttons, and those inside a gesture whose
// mask leaves out its subviews, take no part.
class OVRIX_API TouchDispatcher {
public:
    static constexpr double buttonPressMargin = 20;

    // Finds the frontmost node drawn at a point of the root's space (the host's hit test).
    using HitTest = std::function<Node*(Point)>;
    explicit TouchDispatcher(HitTest hitTest);
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // A touch that begins while one is held cancels the held one first.
    void touchDown(Point point);
    void touchMove(Point point);
    // True when a gesture or button recognized the touch.
    bool touchUp(Point point);
    void touchCancel();
    // True when the touch going on met at least one enabled gesture or button.
    bool isTracking() const { return tracking_; }
    bool hasHandlers() const { return !entries_.empty(); }

private:
    struct Entry;
    TouchSample sampleFor(const Entry& entry, Point point) const;
    AnyGesture latest(const Entry& entry) const;
    void cancelOthers(std::size_t winner);
    void dropOrphans();
    void finish();

    HitTest hitTest_;
    std::vector<Entry> entries_;   // innermost first
    std::vector<Entry> previous_;  // the last touch's, for tap series
    bool tracking_ = false;
};

}  // namespace platform
