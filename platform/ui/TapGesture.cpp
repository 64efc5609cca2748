/*
 * Recognizes a series of taps, where each touch gets a recognizer of its own. The count survives
 * between touches because the earlier recognizer hands it on through carryFrom, which must run
 * before began. A touch either completes the series and runs the actions, or ends as failed with
 * the count kept or reset.
 */
#include "platform/ui/TapGesture.hpp"

#include <cmath>

namespace platform {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

class TapRecognizer : public GestureRecognizer {
public:
    // down_ is left out, since began sets it for the new touch.
    void carryFrom(const GestureRecognizer& previous) override {
        if (const auto* p = dynamic_cast<const TapRecognizer*>(&previous)) {
            taps_ = p->taps_;
            lastLift_ = p->lastLift_;
            lastDown_ = p->lastDown_;
        }
    }

    void began(const TouchSample& sample, const GestureBody&) override {
        // Compares where the two touches went down, not where the last one lifted.
        const bool continues = taps_ > 0 && secondsOf(sample.time - lastLift_) <= TapGesture::maximumInterval &&
                               distance(sample.global, lastDown_) <= TapGesture::maximumDistance;
        if (!continues) taps_ = 0;
        down_ = sample.global;
    }

    void moved(const TouchSample& sample, const GestureBody&) override {
        if (distance(sample.global, down_) > TapGesture::movementTolerance) fail();
    }

    void ended(const TouchSample& sample, const GestureBody& latest) override {
        // Judges the lift point as a last move, so a lift 11 away from the touch-down fails.
        moved(sample, latest);
        if (phase_ != Phase::possible) return;
        const auto& tap = static_cast<const TapGesture&>(latest);
        // With count 2, the first lift leaves taps_ at 1 and the second, carried on, reaches 2 and
        // fires.
        ++taps_;
        lastLift_ = sample.time;
        lastDown_ = down_;
        if (taps_ >= tap.count) {
            taps_ = 0;
            phase_ = Phase::recognized;
            tap.fireEnded();
        } else {
            // Waits for the next tap of the series, in the next touch.
            phase_ = Phase::failed;
        }
    }

    void cancelled(const GestureBody&) override { fail(); }

private:
    void fail() {
        phase_ = Phase::failed;
        taps_ = 0;
    }

    int taps_ = 0;
    TimePoint lastLift_{};
    Point lastDown_;
    Point down_;
};
}  // namespace

TapGesture TapGesture::onEnded(Closure<void()> action) const {
    TapGesture copy = *this;
    if (action) copy.ended_.push_back(std::move(action));
    return copy;
}

std::unique_ptr<GestureRecognizer> TapGesture::makeRecognizer() const { return std::make_unique<TapRecognizer>(); }

void TapGesture::fireEnded() const {
    // A copy: an action may replace the view that holds this gesture.
    auto actions = ended_;
    for (auto& action : actions) action();
}

}  // namespace platform
