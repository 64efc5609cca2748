#pragma once
#include <concepts>
#include <memory>
#include <utility>

#include "platform/ui/State.hpp"

namespace platform {

// View state that a gesture sets while it runs (`DragGesture::updating`) and that goes back to its
// initial value by itself when the gesture ends or is cancelled. Declared as a member of a view,
// like State; it lives with the view's identity, and copies share the node's storage.
template <class T>
class GestureState : public DynamicProperty {
public:
    GestureState()
        requires std::default_initializable<T>
        : GestureState(T{}) {}
    GestureState(T initial) : box_(std::make_shared<Box>(std::move(initial))) {}
    GestureState(const GestureState& other) : DynamicProperty(other), box_(other.box_) {}
    GestureState& operator=(const GestureState& other) {
        box_ = other.box_;
        return *this;
    }

    const T& get() const { return box_->value; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }

    // Gesture side: a new value while the gesture runs, and the reset at its end.
    void update(T value) const {
        box_->value = std::move(value);
        ui_detail::stateChanged(box_->token);
    }
    void reset() const { update(box_->initial); }

    void bind(Node& node, std::shared_ptr<void>& slot) const override {
        if (!slot) {
            box_->token = node.token();
            slot = box_;
        } else {
            box_ = std::static_pointer_cast<Box>(slot);
        }
    }

private:
    struct Box {
        explicit Box(T v) : value(v), initial(std::move(v)) {}
        T value;
        T initial;
        std::shared_ptr<NodeToken> token;
    };
    mutable std::shared_ptr<Box> box_;
};

}  // namespace platform
