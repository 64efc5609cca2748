/*
 * Keeps one subscription per property slot and passes an object's objectWillChange on to
 * ui_detail::stateChanged with the token of the node.
 */
#include "platform/ui/ObservedObject.hpp"

namespace platform::ui_detail {

void observe(Node& node, std::shared_ptr<void>& slot, const std::shared_ptr<const ObservableObject>& object) {
    auto subscription = slot ? std::static_pointer_cast<ObjectSubscription>(slot) : std::make_shared<ObjectSubscription>();
    slot = subscription;
    auto current = subscription->object.lock();
    if (current == object && (object || subscription->object.expired())) {
        // An unchanged object keeps its subscription, so evaluating the body again does not
        // subscribe twice.
        if (object) return;
    }
    subscription->object = object;
    subscription->cancellable = AnyCancellable();
    if (!object) return;
    subscription->cancellable =
        object->objectWillChange().sink([token = node.token()] { ui_detail::stateChanged(token); });
}

}  // namespace platform::ui_detail
