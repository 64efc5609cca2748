#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// A faint camera symbol where the camera picture would be: the symbol stretched to 100 × 75 points,
// tinted with the theme's primary icon colour at opacity 0.25, centred in all the space offered.
struct CameraPlaceholderIcon : platform::View<CameraPlaceholderIcon> {
    platform::Environment<OvrixThemeConfiguration> theme;

    platform::AnyView body() const override;
};

struct CameraPlaceholderIcon_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
