#pragma once

#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/SubscriberList.hpp"

#include <memory>

namespace platform {

// Holds no value: send() delivers, on the calling thread, to the subscriptions present at that moment
// in the order they were made. A value sent with no subscriber is lost. Copies share the subject.
template <class T>
class PassthroughSubject : public AnyPublisher<T> {
public:
    PassthroughSubject() : PassthroughSubject(std::make_shared<detail::SubscriberList<T>>()) {}

    void send(const T& value) const {
        const auto list = list_;  // a receiver may release this subject
        list->send(value);
    }

private:
    explicit PassthroughSubject(std::shared_ptr<detail::SubscriberList<T>> list)
        : AnyPublisher<T>([weak = std::weak_ptr(list)](typename AnyPublisher<T>::Receiver receiver) {
              AnyCancellable cancellable;
              if (auto list = weak.lock()) list->add(std::move(receiver), cancellable);
              return cancellable;
          }, PublisherIdentity::ofSource(list)),
          list_(std::move(list)) {}

    std::shared_ptr<detail::SubscriberList<T>> list_;
};

}  // namespace platform
