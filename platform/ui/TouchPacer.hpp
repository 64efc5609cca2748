#pragma once
#include <functional>
#include <optional>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

// Hands a pointer's touch to a window at most once per display frame, as a phone does: moves that
// come sooner are merged into the latest, and a lift that comes too soon after a delivery waits for
// the next frame (its point supersedes a waiting move). Gesture speeds (translation over time between
// two updates) so stay meaningful however fast, or however bunched, the pointer reports. A touch-down
// and a cancel are handed on at once. Times come from the current clock.
class OVRIX_API TouchPacer {
public:
    static constexpr TimeInterval frameInterval = 1.0 / 60;
    using Deliver = std::function<void(Window::TouchPhase, Point)>;
    explicit TouchPacer(Deliver deliver) : deliver_(std::move(deliver)) {}

    void began(Point point);
    // Ignored unless a touch is held.
    void moved(Point point);
    void ended(Point point);
    // Ignored once the touch has lifted.
    void cancelled();
    // Between a reported touch-down and its lift or cancel.
    bool isTouching() const { return touching_; }

    // Hands on what waits, when its frame has come.
    void deliverDue();
    // Seconds until what waits is due; nothing when nothing waits.
    std::optional<TimeInterval> timeUntilDue() const;

private:
    void deliver(Window::TouchPhase phase, Point point);

    Deliver deliver_;
    bool touching_ = false;
    std::optional<Point> move_;
    std::optional<Point> lift_;
    TimePoint lastDelivery_{};
};

}  // namespace platform
