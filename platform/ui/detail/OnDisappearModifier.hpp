/*
 * Declares a modifier that leaves layout and drawing alone and queues its action when its node is
 * unmounted.
 */
#pragma once
#include <string>

#include "platform/functional/Closure.hpp"
#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

// Runs its action when the view is removed.
class OnDisappearModifier : public ContentModifier<OnDisappearModifier> {
public:
    OnDisappearModifier(AnyView content, Closure<void()> action) : ContentModifier(std::move(content)), action(std::move(action)) {}
    std::string name() const override { return "OnDisappear"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void unmount(Node& node) const override {
        // An empty action queues nothing. The closure is passed by value, so the event does not
        // rely on this modifier's own `action` member still existing.
        if (action) queueLifecycleEvent(node, action);
    }
    bool sameLayout(const OnDisappearModifier&) const { return true; }
    Closure<void()> action;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(OnDisappearModifier);

}  // namespace platform
