#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The sign that frames are being recorded: a rounded frame (radius 45) in the theme's error colour,
// 10 points wide, along the edges of the space offered (safe areas included), whose middle is
// erased inside the overlay's own group so that what lies beneath shows unchanged. It starts at
// opacity 0.25 and, once on screen, pulses to 1 and back (ease-in-out, 2.25 s each way) until it is
// removed; a new insertion starts again from 0.25.
struct RecordingOverlay : platform::View<RecordingOverlay> {
    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::State<bool> animating{false};
};

struct RecordingOverlay_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
