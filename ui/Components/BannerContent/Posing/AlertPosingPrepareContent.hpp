#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The card that opens the posing step: its title above the picture of the stance (180 × 370).
struct AlertPosingPrepareContent : platform::View<AlertPosingPrepareContent> {
    platform::Environment<OvrixThemeConfiguration> theme;

    AlertPosingPrepareContent() = default;
    platform::AnyView body() const override;
    bool operator==(const AlertPosingPrepareContent&) const { return true; }
};

struct AlertPosingPrepareContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
