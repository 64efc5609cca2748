/*
 * Follows one touch and turns it into drag callbacks. The recognizer holds the samples and the
 * phase, while the closures live in the gesture, which is passed in anew with each event, so the
 * callbacks run are those of the latest gesture. A drag goes from possible to active once it has
 * moved far enough, then to recognized or failed. The builder methods return changed copies and
 * leave the original as it was.
 */
#include "platform/ui/DragGesture.hpp"

#include <cmath>

namespace platform {

namespace {
class DragRecognizer : public GestureRecognizer {
public:
    void began(const TouchSample& sample, const GestureBody& latest) override {
        start_ = sample;
        last_ = sample;
        const auto& drag = static_cast<const DragGesture&>(latest);
        if (drag.minimumDistance <= 0) activate(sample, drag);
    }

    void moved(const TouchSample& sample, const GestureBody& latest) override {
        const auto& drag = static_cast<const DragGesture&>(latest);
        last_ = sample;
        if (phase_ == Phase::possible) {
            // Measured in global coordinates whichever space the values use. With a minimum of 10,
            // a move by 6 and 8 gives exactly 10 and activates.
            const double moved = std::hypot(sample.global.x - start_.global.x, sample.global.y - start_.global.y);
            if (moved >= drag.minimumDistance) activate(sample, drag);
        } else if (phase_ == Phase::active) {
            drag.fireChanged(valueAt(sample, drag));
        }
    }

    void ended(const TouchSample& sample, const GestureBody& latest) override {
        // A lift at a new point counts as a move first, so a quick flick can still activate: touch
        // at 0, lift at 30 fires changed, then ended.
        if (!(sample.global == last_.global)) moved(sample, latest);
        const auto& drag = static_cast<const DragGesture&>(latest);
        if (phase_ == Phase::active) {
            phase_ = Phase::recognized;
            // Ended actions run before the reset, so they can still read the states' last values.
            drag.fireEnded(valueAt(sample, drag));
            drag.resetStates();
        } else {
            phase_ = Phase::failed;
        }
    }

    void cancelled(const GestureBody& latest) override {
        // Read before the phase is overwritten. A cancelled drag resets its states but fires no
        // ended action.
        const bool wasActive = phase_ == Phase::active;
        phase_ = Phase::failed;
        if (wasActive) static_cast<const DragGesture&>(latest).resetStates();
    }

private:
    void activate(const TouchSample& sample, const DragGesture& drag) {
        phase_ = Phase::active;
        drag.fireChanged(valueAt(sample, drag));
    }

    DragGesture::Value valueAt(const TouchSample& sample, const DragGesture& drag) const {
        const bool local = drag.coordinateSpace == CoordinateSpace::local;
        const Point location = local ? sample.local : sample.global;
        const Point start = local ? start_.local : start_.global;
        return {sample.time, location, start, Size{location.x - start.x, location.y - start.y}};
    }

    TouchSample start_;
    TouchSample last_;
};
}  // namespace

DragGesture DragGesture::onChanged(Closure<void(const Value&)> action) const {
    DragGesture copy = *this;
    if (action) copy.changed_.push_back(std::move(action));
    return copy;
}

DragGesture DragGesture::onEnded(Closure<void(const Value&)> action) const {
    DragGesture copy = *this;
    if (action) copy.ended_.push_back(std::move(action));
    return copy;
}

std::unique_ptr<GestureRecognizer> DragGesture::makeRecognizer() const { return std::make_unique<DragRecognizer>(); }

// Copies: an action may replace the view that holds this gesture.
void DragGesture::fireChanged(const Value& value) const {
    auto updaters = updaters_;
    // Updaters run first, so the actions see the states already updated.
    for (auto& update : updaters) update(value);
    auto actions = changed_;
    for (auto& action : actions) action(value);
}

void DragGesture::fireEnded(const Value& value) const {
    auto actions = ended_;
    for (auto& action : actions) action(value);
}

void DragGesture::resetStates() const {
    auto resets = resets_;
    for (auto& reset : resets) reset();
}

}  // namespace platform
