#pragma once

#include "platform/graphics/Color.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// What the two action button styles share once their label is sized and padded: the background,
// the text colour, the rounded clip, the press shrink animated on the pressed flag, and the shadow.
struct ActionButtonLook {
    platform::Color background;
    platform::Color enabledTextColor;

    platform::AnyView apply(const platform::AnyView& paddedLabel, const OvrixThemeConfiguration& theme, bool isEnabled,
                            bool isPressed) const;
};

}  // namespace ovrix
