#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Level/LevelState.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The hatched bar of the leveling step: 54 points high whatever height is offered and as wide as
// offered, a rounded bar (radius 8) filled and outlined (2 points) in the theme's success colour when
// `good` or its error colour when `bad`, with white stripes 12 points wide and 12 apart slanting up to
// the right (`good`) or down to the right (`bad`), shown only inside the bar's fill. No offset,
// animation or gesture of its own: the caller moves it.
struct LevelBar : platform::View<LevelBar> {
    static constexpr double kHeight = 54;

    explicit LevelBar(LevelState state) : state(state) {}

    // The bar's only colour: the theme's success colour when `good`, its error colour when `bad`.
    platform::Color color() const;
    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    double height = kHeight;
    LevelState state;
};

struct LevelBar_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
