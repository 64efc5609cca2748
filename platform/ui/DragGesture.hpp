#pragma once
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/functional/Closure.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/GestureState.hpp"

namespace platform {

// Follows a finger once it has moved `minimumDistance` points from where it went down (with 0 it
// starts at the touch itself, translation 0). Locations are in `coordinateSpace`; the local space is
// the attached view as it was drawn when the touch began, so a view that follows the finger does
// not feed its own movement back into the translation. Exclusive: once it runs, the other gestures
// and buttons of the touch (an inner button's press) are cancelled.
class DragGesture : public GestureBody {
public:
    struct Value {
        TimePoint time;  // when the touch reached this point, on the current clock
        Point location;
        Point startLocation;  // where the touch went down
        Size translation;     // location − startLocation
    };

    explicit DragGesture(double minimumDistance = 10, CoordinateSpace coordinateSpace = CoordinateSpace::local)
        : minimumDistance(minimumDistance), coordinateSpace(coordinateSpace) {}

    DragGesture onChanged(Closure<void(const Value&)> action) const;
    DragGesture onEnded(Closure<void(const Value&)> action) const;
    // On every change (before onChanged) `body` may change the state's value; the state returns to
    // its initial value when the drag ends or is cancelled.
    template <class T>
    DragGesture updating(const GestureState<T>& state, std::type_identity_t<Closure<void(const Value&, T&)>> body) const {
        DragGesture copy = *this;
        copy.updaters_.push_back([state, body = std::move(body)](const Value& value) {
            T next = state.get();
            if (body) body(value, next);
            state.update(std::move(next));
        });
        copy.resets_.push_back([state] { state.reset(); });
        return copy;
    }

    std::unique_ptr<GestureRecognizer> makeRecognizer() const override;
    void fireChanged(const Value& value) const;
    void fireEnded(const Value& value) const;
    void resetStates() const;

    double minimumDistance;
    CoordinateSpace coordinateSpace;

private:
    std::vector<Closure<void(const Value&)>> updaters_;
    std::vector<Closure<void(const Value&)>> changed_;
    std::vector<Closure<void(const Value&)>> ended_;
    std::vector<Closure<void()>> resets_;
};

}  // namespace platform
