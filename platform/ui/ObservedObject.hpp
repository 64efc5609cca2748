#pragma once
#include <memory>

#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/State.hpp"

namespace platform {

namespace ui_detail {
struct ObjectSubscription {
    std::weak_ptr<const void> object;
    AnyCancellable cancellable;
};
// Subscribes the node to `object`'s objectWillChange unless already subscribed to it.
void observe(Node& node, std::shared_ptr<void>& slot, const std::shared_ptr<const ObservableObject>& object);
}  // namespace ui_detail

// An observable object the view does not own: every objectWillChange evaluates the body again.
template <class T>
class ObservedObject : public DynamicProperty {
public:
    explicit ObservedObject(std::shared_ptr<T> object) : object_(std::move(object)) {}
    ObservedObject(const ObservedObject& other) : DynamicProperty(other), object_(other.object_) {}
    ObservedObject& operator=(const ObservedObject& other) {
        object_ = other.object_;
        return *this;
    }

    T& operator*() const { return *object_; }
    T* operator->() const { return object_.get(); }
    const std::shared_ptr<T>& get() const { return object_; }
    // A binding into one of the object's published values (`$object.value`); it keeps the object.
    template <class U>
    Binding<U> binding(Published<U> T::*member) const {
        auto object = object_;
        return Binding<U>([object, member] { return ((*object).*member).get(); },
                          [object, member](U v) { ((*object).*member).set(std::move(v)); });
    }

    void bind(Node& node, std::shared_ptr<void>& slot) const override { ui_detail::observe(node, slot, object_); }

private:
    std::shared_ptr<T> object_;
};

// An observable object created once per identity (the factory runs at the first install only) and
// owned by the view's node; observed like ObservedObject.
template <class T>
class StateObject : public DynamicProperty {
public:
    explicit StateObject(Closure<std::shared_ptr<T>()> make) : make_(std::move(make)) {}
    StateObject(const StateObject& other) : DynamicProperty(other), make_(other.make_), object_(other.object_) {}
    StateObject& operator=(const StateObject& other) {
        make_ = other.make_;
        object_ = other.object_;
        return *this;
    }

    T& operator*() const { return *get(); }
    T* operator->() const { return get().get(); }
    const std::shared_ptr<T>& get() const {
        if (!object_) object_ = make_();
        return object_;
    }

    void bind(Node& node, std::shared_ptr<void>& slot) const override {
        if (!slot) {
            auto storage = std::make_shared<Storage>();
            storage->object = make_();
            slot = storage;
        }
        auto storage = std::static_pointer_cast<Storage>(slot);
        object_ = storage->object;
        ui_detail::observe(node, storage->subscription, object_);
    }

private:
    struct Storage {
        std::shared_ptr<T> object;
        std::shared_ptr<void> subscription;
    };
    Closure<std::shared_ptr<T>()> make_;
    mutable std::shared_ptr<T> object_;
};

}  // namespace platform
