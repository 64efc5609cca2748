#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The aiming mark of the positioning step, in the theme's background colour, drawn as one flat shape
// at 0.8 opacity: a cross of 8-point bars through the middle of the space offered (the vertical one
// on through the safe areas), a 75-point disc at its centre and four 8-point round-capped corner
// brackets around a 125-point square there.
struct ViewFinder : platform::View<ViewFinder> {
    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
};

struct ViewFinder_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
