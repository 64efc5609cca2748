/*
 * Compares each new handler with the previous evaluation's and queues the action when the value
 * changed.
 */
#include "platform/ui/detail/OnChangeModifier.hpp"

#include "platform/ui/Node.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

OnChangeModifier::OnChangeModifier(AnyView content, std::unique_ptr<const ui_detail::ChangeHandler> handler)
    : ContentModifier(std::move(content)), handler(std::move(handler)) {}

void OnChangeModifier::update(Node& node, const ViewStorage& previous) const {
    const auto& old = static_cast<const ui_detail::ViewStorageOf<OnChangeModifier>&>(previous).value;
    // The lambda shares ownership of the handler, so it stays alive until the event runs even if
    // this modifier is replaced first.
    if (handler->changedFrom(*old.handler)) queueLifecycleEvent(node, [handler = handler] { handler->run(); });
}

PLATFORM_UI_MODIFIER_HERE(OnChangeModifier);

}  // namespace platform
