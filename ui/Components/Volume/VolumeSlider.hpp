#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/ClosedRange.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/GestureState.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/AudioPlayer.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The volume check's slider, 80 points high and as wide as offered: a rounded track, a fill in the
// theme's primary colour, the 75 % tick, and a round thumb showing the value in percent. It shows and
// sets the system output volume through the audio player.
//
// The exchange with the system: every volume the player publishes (the current one when the slider
// appears, each change after, and the real volume again when a set was refused) becomes `value`; only
// a drag of the thumb sends a value to the system, so a value that came from the system never goes
// back to it and the system ends at the finger's last value. A drag anchors once, when it begins, at
// the thumb's offset then, and keeps the thumb within its travel on both sides, so the thumb stays
// under the finger.
class VolumeSlider : public platform::View<VolumeSlider> {
public:
    static constexpr double kHeight = 80;
    static constexpr double kTrackHeight = 34;

    explicit VolumeSlider(std::shared_ptr<AudioPlayer> audioPlayer, double value = 0, double lastCoordinateValue = 0,
                          platform::ClosedRange<double> sliderRange = {0, 1});

    platform::AnyView body() const override;
    // The modifier, which the private `animation()` below would otherwise hide.
    using platform::ViewModifiers<VolumeSlider>::animation;

    // The label's number for `value`: value × 100 rounded half away from zero (0.125 shows 13).
    static std::int64_t percentage(double value);

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::State<double> value;
    platform::State<double> lastCoordinateValue;  // the thumb offset the current or last drag began at
    platform::ClosedRange<double> sliderRange;
    platform::ObservedObject<AudioPlayer> audioPlayer;

private:
    // Pressed: the default spring; at rest: a bouncier one. A press and a release animate with it.
    platform::Animation animation() const;

    platform::GestureState<bool> isActive{false};
};

// One slider in a padded vertical stack, over a new audio player.
struct VolumeSlider_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
