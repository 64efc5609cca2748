#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The notice that this device cannot run a scan: a title, a message and one button. The button gives
// the button tick, then writes false through `isPresented` (the presenter's flag, whose fall closes
// the flow); the notice never reads the flag and never sets it true.
struct UnsupportedDeviceAlert : platform::View<UnsupportedDeviceAlert> {
    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isPresented;

    explicit UnsupportedDeviceAlert(platform::Binding<bool> isPresented) : isPresented(std::move(isPresented)) {}

    platform::AnyView body() const override;
};

// The notice with a flag that stays true.
struct UnsupportedDeviceAlert_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
