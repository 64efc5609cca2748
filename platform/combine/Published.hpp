#pragma once

#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/SubscriberList.hpp"
#include "platform/foundation/Export.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

// An observable value. An assignment (1) announces the change on the owner's objectWillChange(),
// (2) delivers the new value synchronously, on the assigning thread, to every subscriber, and only
// then (3) stores it: a subscriber that reads the property while it receives still sees the old value.
// Every assignment notifies, an equal value too. A new subscriber receives the current value at once,
// then every later one. Reads and writes are safe from any thread.
template <class T>
class OVRIX_API Published {
public:
    explicit Published(T initial = T{});
    Published(const ObservableObject& owner, T initial = T{});
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    T get() const;
    operator T() const { return get(); }

    void set(T newValue);
    Published& operator=(T newValue) {
        set(std::move(newValue));
        return *this;
    }
    // An in-place change is one assignment: one announcement, one delivery.
    template <class F>
    void modify(F&& change) {
        T value = get();
        std::forward<F>(change)(value);
        set(std::move(value));
    }

    // The publisher of the property (`$name`); an object's `pub_name()` returns it. Subscribing after
    // the property is gone gives nothing.
    AnyPublisher<T> publisher() const;

private:
    struct Core {
        explicit Core(T initial) : value(std::move(initial)) {}
        std::mutex mutex;
        T value;
        const std::shared_ptr<detail::SubscriberList<T>> subscribers = std::make_shared<detail::SubscriberList<T>>();
    };

    std::shared_ptr<Core> core_;
    std::optional<ObservableObjectPublisher> willChange_;
};

// Out of the class, so that a value type whose properties are compiled once elsewhere (an explicit
// instantiation, declared `extern template` beside the properties) costs the files using them nothing.
template <class T>
Published<T>::Published(T initial) : core_(std::make_shared<Core>(std::move(initial))) {}

template <class T>
Published<T>::Published(const ObservableObject& owner, T initial) : Published(std::move(initial)) {
    willChange_.emplace(owner.objectWillChange());
}

template <class T>
T Published<T>::get() const {
    std::lock_guard lock(core_->mutex);
    return core_->value;
}

template <class T>
void Published<T>::set(T newValue) {
    // A receiver may release the object that owns this property: keep what is used afterwards.
    const auto core = core_;
    if (willChange_) {
        const auto willChange = *willChange_;
        willChange.send();
    }
    core->subscribers->send(newValue);
    std::lock_guard lock(core->mutex);
    core->value = std::move(newValue);
}

template <class T>
AnyPublisher<T> Published<T>::publisher() const {
    return AnyPublisher<T>([weak = std::weak_ptr<Core>(core_)](typename AnyPublisher<T>::Receiver receiver) {
        AnyCancellable cancellable;
        auto core = weak.lock();
        if (!core) return cancellable;
        auto entry = core->subscribers->add(std::move(receiver), cancellable);
        const T current = [&] {
            std::lock_guard lock(core->mutex);
            return core->value;
        }();
        if (entry->active.load()) entry->receive(current);
        return cancellable;
    }, PublisherIdentity::ofSource(core_));
}

extern template class Published<bool>;
extern template class Published<int>;
extern template class Published<float>;
extern template class Published<double>;

}  // namespace platform
