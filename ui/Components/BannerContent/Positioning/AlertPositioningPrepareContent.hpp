#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The card that opens the positioning step: its title above the body-in-frame picture (290 × 290).
struct AlertPositioningPrepareContent : platform::View<AlertPositioningPrepareContent> {
    platform::Environment<OvrixThemeConfiguration> theme;

    AlertPositioningPrepareContent() = default;
    platform::AnyView body() const override;
    bool operator==(const AlertPositioningPrepareContent&) const { return true; }
};

struct AlertPositioningPrepareContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
