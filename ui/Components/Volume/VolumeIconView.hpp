#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The round speaker badge of the volume check: one of four speaker icons for the system output
// volume, on a 64-point circle. It reads the audio session's volume each time it appears and follows
// each change the session reports for as long as it is on screen.
struct VolumeIconView : platform::View<VolumeIconView> {
    enum class Level { mute, low, medium, high };

    // Every volume has one level: muted at 0 (and below, and NaN); low from 0.1 to 0.33, medium from
    // 0.34 to 0.66, high from 0.67 (above 1 too), each bound a single-precision number inside its
    // range. Between the ranges: a sound however quiet is low, not muted (above 0 and below 0.1);
    // above 0.33 and below 0.34 is low, above 0.66 and below 0.67 medium.
    static Level level(float volume);
    // The icon of `level(volume)`.
    static const platform::Image& volumeIcon(float volume);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::State<float> volume{0.0f};
};

// One badge by itself in the environment's default theme.
struct VolumeIconView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
