/*
 * Holds at most one waiting move and one waiting lift, and sends either only when a frame interval
 * has passed since the last delivery of any phase. There is no timer here: after a wait, the owner
 * has to call deliverDue again once timeUntilDue has run out.
 */
#include "platform/ui/TouchPacer.hpp"

#include <algorithm>

namespace platform {

namespace {
TimePoint now() { return Clock::current()->now(); }
}  // namespace

void TouchPacer::deliver(Window::TouchPhase phase, Point point) {
    lastDelivery_ = now();
    if (deliver_) deliver_(phase, point);
}

void TouchPacer::began(Point point) {
    if (touching_) cancelled();  // its lift never came
    if (lift_) {
        // The previous touch's lift goes first.
        Point p = *lift_;
        // Emptied before the callback runs, so a call back into the pacer can't send the same lift
        // twice.
        lift_.reset();
        deliver(Window::TouchPhase::ended, p);
    }
    touching_ = true;
    deliver(Window::TouchPhase::began, point);
}

void TouchPacer::moved(Point point) {
    if (!touching_) return;
    move_ = point;
    deliverDue();
}

void TouchPacer::ended(Point point) {
    if (!touching_) return;
    touching_ = false;
    move_.reset();
    lift_ = point;
    deliverDue();
}

void TouchPacer::cancelled() {
    if (!touching_) return;
    touching_ = false;
    move_.reset();
    deliver(Window::TouchPhase::cancelled, {});
}

std::optional<TimeInterval> TouchPacer::timeUntilDue() const {
    if (!move_ && !lift_) return std::nullopt;
    // A move 5 ms after a delivery waits about 11.7 ms more; one 20 ms after gives 0 and goes at
    // once.
    return std::max(0.0, frameInterval - secondsOf(now() - lastDelivery_));
}

void TouchPacer::deliverDue() {
    auto wait = timeUntilDue();
    if (!wait || *wait > 0) return;
    if (lift_) {
        Point p = *lift_;
        lift_.reset();
        deliver(Window::TouchPhase::ended, p);
    } else if (move_) {
        Point p = *move_;
        move_.reset();
        deliver(Window::TouchPhase::moved, p);
    }
}

}  // namespace platform
