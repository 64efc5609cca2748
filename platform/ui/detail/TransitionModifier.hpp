/*
 * Carries a transition alongside the wrapped content, without overriding any drawing, measuring or
 * placing here.
 */
#pragma once
#include <string>

#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/ContentModifier.hpp"

namespace platform {

// `.transition(t)`: how the content enters and leaves inside an animated change.
class TransitionModifier : public ContentModifier<TransitionModifier> {
public:
    TransitionModifier(AnyView content, AnyTransition transition) : ContentModifier(std::move(content)), transition(std::move(transition)) {}
    std::string name() const override { return "Transition"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    // True without comparing: a change of transition alone does not count as a change of layout.
    bool sameLayout(const TransitionModifier&) const { return true; }
    AnyTransition transition;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(TransitionModifier);

}  // namespace platform
