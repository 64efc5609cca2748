#pragma once

#include "core/MotionKit/MotionDetector.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The level indicator of the leveling step, over a dark blur: a guide line fixed across the middle
// and the level bar, which sits on it while the phone is level and otherwise moves 9 points a degree
// of vertical rotation away from it (down for a phone leaning back), easing into place. The bar takes
// the success colour while level and the error colour otherwise; an upper-case "not level" label rides
// on it while the phone is not level, and while it is level and the step runs a checkmark fills over
// 3 seconds in the middle. A change between level and not level moves the bar at once, with its
// colour, the label and the checkmark, so they never disagree; the bar eases between tilts. Everything
// follows from the three inputs; the view keeps no state.
struct LevelView : platform::View<LevelView> {
    static constexpr double kMaxAcceptableTilt = 3;
    static constexpr double kMinAcceptableTilt = -3;

    LevelView(MotionDetector::Level level, double verticalRotation, bool displayCheckmark)
        : level(level), verticalRotation(verticalRotation), displayCheckmark(displayCheckmark) {}

    // The bar's offset from the middle, in points (positive is down): `calculate` for the bar's
    // height and the tilt limits.
    double adjustedVerticalRotation() const;
    // The offset for a bar `height` points high: the rotation's distance from the middle of the tilt
    // limits, at `height` points for the whole range between them, kept within the main screen's
    // height in points less the bar's (never below 0); 0 while the verdict is level.
    static double calculate(double height, MotionDetector::Level level, double rotation, double maxAcceptableTilt,
                            double minAcceptableTilt);
    // Where the bar's centre is drawn in a view `viewHeight` points high: `offset` below the middle,
    // kept so that the whole bar stays inside the view.
    static double barCentre(double viewHeight, double offset);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    MotionDetector::Level level;
    double verticalRotation;
    bool displayCheckmark;
};

// Three indicators, all at rotation 0 with the checkmark allowed: forwards, level, backwards.
struct LevelView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
