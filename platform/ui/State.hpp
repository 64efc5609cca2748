#pragma once
#include <concepts>
#include <memory>
#include <utility>

#include "platform/ui/Binding.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {
// Tells the node that owns a state box that its body must be evaluated again.
void stateChanged(const std::shared_ptr<NodeToken>& token);
// Before a write: a change still waiting under another transaction is shown first.
void stateWillChange(const std::shared_ptr<NodeToken>& token);
}  // namespace ui_detail

// A dynamic property whose value lives in a box kept by the node once bound: the first binding of
// an identity keeps this value's box, later values take the node's. Copies share the box.
template <class T, class Box>
class BoxedProperty : public DynamicProperty {
public:
    const T& get() const { return box_->value; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }

    void bind(Node& node, std::shared_ptr<void>& slot) const override {
        if (!slot) {
            box_->token = node.token();
            slot = box_;
        } else {
            box_ = std::static_pointer_cast<Box>(slot);
        }
    }

protected:
    explicit BoxedProperty(std::shared_ptr<Box> box) : box_(std::move(box)) {}
    BoxedProperty(const BoxedProperty& other) : DynamicProperty(other), box_(other.box_) {}
    BoxedProperty& operator=(const BoxedProperty& other) {
        box_ = other.box_;
        return *this;
    }

    mutable std::shared_ptr<Box> box_;
};

namespace ui_detail {
template <class T>
struct StateBox {
    explicit StateBox(T v) : value(std::move(v)) {}
    T value;
    std::shared_ptr<NodeToken> token;
};
}  // namespace ui_detail

// View state that lives with the view's identity. The value given at construction only seeds the
// storage when the identity is new. Copies (captured by closures) share the node's storage.
template <class T>
class State : public BoxedProperty<T, ui_detail::StateBox<T>> {
    using Base = BoxedProperty<T, ui_detail::StateBox<T>>;
    using Base::box_;

public:
    State()
        requires std::default_initializable<T>
        : State(T{}) {}
    State(T initial) : Base(std::make_shared<ui_detail::StateBox<T>>(std::move(initial))) {}
    State(const State& other) = default;
    State& operator=(const State& other) = default;

    // Writes and schedules the owner's body (every write, equal or not).
    void set(T value) const {
        ui_detail::stateWillChange(box_->token);
        box_->value = std::move(value);
        ui_detail::stateChanged(box_->token);
    }
    Binding<T> binding() const {
        auto box = box_;
        return Binding<T>([box] { return box->value; },
                          [box](T v) {
                              ui_detail::stateWillChange(box->token);
                              box->value = std::move(v);
                              ui_detail::stateChanged(box->token);
                          });
    }
};

}  // namespace platform
