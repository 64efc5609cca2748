#pragma once

#include <optional>

#include "core/MotionKit/MotionDetector.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/LocalizedStringKey.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Icons/Arrow.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The tilt banner of the leveling step: an arrow above a bold, centred message, both as given. Only
// vertical arrows are shown: left and right show the up arrow (in a view of their own, shared by the
// two). No direction, no arrow.
struct BannerTiltContent : platform::View<BannerTiltContent> {
    platform::Environment<OvrixThemeConfiguration> theme;
    std::optional<Arrow> direction;
    platform::LocalizedStringKey message;

    BannerTiltContent(std::optional<Arrow> direction, platform::LocalizedStringKey message)
        : direction(direction), message(std::move(message)) {}

    // The banner for a tilt verdict, as the leveling page shows it: leaning backwards, the down arrow
    // with "Leveling.AwayFromYou"; forwards, the up arrow with "Leveling.TowardsYou"; level, no arrow
    // with "Leveling.Level". Built from the verdict at hand, it is right from its first appearance.
    static BannerTiltContent forLevel(MotionDetector::Level level);

    platform::AnyView body() const override;
    bool operator==(const BannerTiltContent& other) const {
        return direction == other.direction && message == other.message;
    }
};

// The banner for each tilt verdict as the flow shows it: the up arrow, the down arrow, then level.
struct BannerTiltContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
