#pragma once

#include <functional>

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The small rounded square with a cross by which the user leaves the capture. A tap gives the
// button tick, then runs `action`. Draws 45 × 45 points and takes 47 × 47 in its container.
struct CloseButton : platform::View<CloseButton> {
    platform::Environment<OvrixThemeConfiguration> theme;
    std::function<void()> action;

    explicit CloseButton(std::function<void()> action) : action(std::move(action)) {}
    platform::AnyView body() const override;
};

// One close button centred over black.
struct CloseButton_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
