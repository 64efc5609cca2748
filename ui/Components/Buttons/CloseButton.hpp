#pragma once


#include "platform/functional/Closure.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The small rounded square with a cross by which the user leaves the capture. A tap gives the
// button tick, then runs `action`. Draws 45 × 45 points and takes 47 × 47 in its container.
struct CloseButton : platform::View<CloseButton> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Closure<void()> action;

    explicit CloseButton(platform::Closure<void()> action) : action(std::move(action)) {}
    platform::AnyView body() const override;
};

// One close button centred over black.
struct CloseButton_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
