#pragma once

#include "platform/ui/Animation.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The card that opens the recording step: its title above the picture of a person turning
// (165 × 393), which turns about its vertical axis, a whole turn every 4 seconds (ease-in-out, so it
// lingers facing front), from the moment the card comes on screen until it leaves. The turn keeps its
// own timing inside a card that animates in; the title never moves with it. A card shown again
// starts afresh, facing front.
struct AlertRecordingPrepareContent : platform::View<AlertRecordingPrepareContent> {
    static constexpr double kTurnDegrees = 360;

    platform::Environment<OvrixThemeConfiguration> theme;

    AlertRecordingPrepareContent() = default;
    platform::AnyView body() const override;

    // The animation of every change of the picture's angle: ease-in-out over 4 seconds, again and again.
    static platform::Animation turn();

private:
    // The picture's angle, in degrees.
    platform::State<double> animating{0.0};
};

struct AlertRecordingPrepareContent_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
