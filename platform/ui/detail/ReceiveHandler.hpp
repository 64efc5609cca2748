#pragma once
#include <memory>
#include <typeinfo>

#include "platform/combine/AnyPublisher.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/AnyView.hpp"

namespace platform {

class Node;

namespace ui_detail {
// Hands a received value to the node's current view value (after the update when one is running);
// nothing once the node is gone.
using ReceivedCall = Closure<void(const ViewStorage&)>;
OVRIX_API Closure<void(ReceivedCall)> receiver(Node& node);
// Keeps the subscription, and the publisher it came from (a timer made in a body lives only as long
// as its publisher value), in the node until it is removed or given another publisher.
OVRIX_API void keepSubscription(Node& node, const PublisherIdentity& identity, std::shared_ptr<const void> publisher,
                      AnyCancellable subscription);
OVRIX_API void releaseSubscription(Node& node);
// True when the node is mounted and keeps no subscription to a publisher of that identity.
OVRIX_API bool needsSubscriptionTo(Node& node, const PublisherIdentity& identity);

// The publisher an onReceive subscribes to and its action, of one value type behind a common face.
class OVRIX_API ReceiveHandler {
public:
    virtual ~ReceiveHandler() = default;
    // The type that stands for the modifier's in its identity.
    virtual const std::type_info& identityType() const = 0;
    virtual const PublisherIdentity& identity() const = 0;
    // What keeps the publisher's source alive while the node keeps the subscription.
    virtual std::shared_ptr<const void> source() const = 0;
    // Each value goes to `deliver` as a call of the action of the node's current view with it.
    virtual AnyCancellable subscribe(Closure<void(ReceivedCall)> deliver) const = 0;
};
// The handler of the OnReceiveModifier in `storage`.
OVRIX_API const ReceiveHandler& receiveHandlerIn(const ViewStorage& storage);

template <class T>
class ReceiveHandlerOf final : public ReceiveHandler {
public:
    ReceiveHandlerOf(AnyPublisher<T> upstream, Closure<void(const T&)> onValue)
        : publisher(std::move(upstream)), action(std::move(onValue)) {}
    const std::type_info& identityType() const override { return typeid(ReceiveHandlerOf); }
    const PublisherIdentity& identity() const override { return publisher.identity(); }
    std::shared_ptr<const void> source() const override { return publisher.source(); }
    AnyCancellable subscribe(Closure<void(ReceivedCall)> deliver) const override {
        return publisher.subscribe([deliver = std::move(deliver)](const T& value) {
            deliver([value](const ViewStorage& storage) {
                if (storage.type() != typeid(ReceiveHandlerOf)) return;
                // The action runs from a copy: what it changes can evaluate the body again and
                // replace this modifier, with the values its action captured, before it returns.
                if (auto copy = static_cast<const ReceiveHandlerOf&>(receiveHandlerIn(storage)).action) copy(value);
            });
        });
    }
    AnyPublisher<T> publisher;
    Closure<void(const T&)> action;
};
}  // namespace ui_detail

}  // namespace platform
