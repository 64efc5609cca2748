/*
 * Builds a publisher without values on a subscriber list that the publisher owns and its subscribe
 * closure reaches only weakly.
 */
#include "platform/combine/ObservableObject.hpp"

namespace platform {

ObservableObjectPublisher::ObservableObjectPublisher()
    : ObservableObjectPublisher(std::make_shared<detail::SubscriberList<std::monostate>>()) {}

ObservableObjectPublisher::ObservableObjectPublisher(std::shared_ptr<detail::SubscriberList<std::monostate>> list)
    : AnyPublisher<std::monostate>([weak = std::weak_ptr(list)](Receiver receiver) {
          // Once the list is gone, the receiver is dropped and the caller gets an empty handle.
          AnyCancellable cancellable;
          if (auto list = weak.lock()) list->add(std::move(receiver), cancellable);
          return cancellable;
      }, PublisherIdentity::ofSource(list)),
      list_(std::move(list)) {}

void ObservableObjectPublisher::send() const {
    const auto list = list_;  // a receiver may release the object
    list->send(std::monostate{});
}

}  // namespace platform
