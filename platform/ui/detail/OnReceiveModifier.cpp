/*
 * Ties one subscription to a node: mount makes it, update replaces it only when the publisher's
 * identity calls for it, and unmount releases it.
 */
#include "platform/ui/detail/OnReceiveModifier.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

OnReceiveModifier::OnReceiveModifier(AnyView content, std::unique_ptr<const ui_detail::ReceiveHandler> handler)
    : ContentModifier(std::move(content)), handler(std::move(handler)) {}

void OnReceiveModifier::mount(Node& node) const { subscribe(node); }

void OnReceiveModifier::update(Node& node, const ViewStorage&) const {
    if (ui_detail::needsSubscriptionTo(node, handler->identity())) subscribe(node);
}

void OnReceiveModifier::unmount(Node& node) const { ui_detail::releaseSubscription(node); }

void OnReceiveModifier::subscribe(Node& node) const {
    // The old subscription goes first, so two never deliver side by side.
    ui_detail::releaseSubscription(node);
    auto subscription = handler->subscribe(ui_detail::receiver(node));
    // The identity kept here is what a later update checks against.
    ui_detail::keepSubscription(node, handler->identity(), handler->source(), std::move(subscription));
}

const ui_detail::ReceiveHandler& ui_detail::receiveHandlerIn(const ViewStorage& storage) {
    // The cast is unchecked; ReceiveHandlerOf compares the storage's type before it calls this.
    return *static_cast<const ViewStorageOf<OnReceiveModifier>&>(storage).value.handler;
}

PLATFORM_UI_MODIFIER_HERE(OnReceiveModifier);

}  // namespace platform
