#pragma once
#include <concepts>
#include <memory>
#include <utility>

#include "platform/ui/State.hpp"

namespace platform {

// View state that a gesture sets while it runs (`DragGesture::updating`) and that goes back to its
// initial value by itself when the gesture ends or is cancelled. Declared as a member of a view,
// like State; it lives with the view's identity, and copies share the node's storage.
namespace ui_detail {
template <class T>
struct GestureStateBox {
    explicit GestureStateBox(T v) : value(v), initial(std::move(v)) {}
    T value;
    T initial;
    std::shared_ptr<NodeToken> token;
};
}  // namespace ui_detail

template <class T>
class GestureState : public BoxedProperty<T, ui_detail::GestureStateBox<T>> {
    using Base = BoxedProperty<T, ui_detail::GestureStateBox<T>>;
    using Base::box_;

public:
    GestureState()
        requires std::default_initializable<T>
        : GestureState(T{}) {}
    GestureState(T initial) : Base(std::make_shared<ui_detail::GestureStateBox<T>>(std::move(initial))) {}
    GestureState(const GestureState& other) = default;
    GestureState& operator=(const GestureState& other) = default;

    // Gesture side: a new value while the gesture runs, and the reset at its end.
    void update(T value) const {
        box_->value = std::move(value);
        ui_detail::stateChanged(box_->token);
    }
    void reset() const { update(box_->initial); }
};

}  // namespace platform
