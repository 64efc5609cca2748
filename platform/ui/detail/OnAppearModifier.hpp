#pragma once
#include <string>

#include "platform/functional/Closure.hpp"
#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/detail/ModifierSupport.hpp"

namespace platform {

// Runs its action each time the view is inserted (not when its body is evaluated again).
class OnAppearModifier : public ContentModifier<OnAppearModifier> {
public:
    OnAppearModifier(AnyView content, Closure<void()> action) : ContentModifier(std::move(content)), action(std::move(action)) {}
    std::string name() const override { return "OnAppear"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void mount(Node& node) const override {
        if (action) queueLifecycleEvent(node, action);
    }
    bool sameLayout(const OnAppearModifier&) const { return true; }
    Closure<void()> action;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(OnAppearModifier);

}  // namespace platform
