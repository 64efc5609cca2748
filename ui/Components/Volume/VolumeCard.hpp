#pragma once

#include <memory>

#include "platform/ui/Binding.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/AudioPlayer.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The volume check, shown as the content of an alert card: the speaker badge, a title, a description,
// the volume slider, a Play Chime button that plays the test sound and a Continue button, the only
// way out, which sets `isPresented` to false. Both buttons give the selection tick first. The frame,
// background and corners come from the card that holds it.
class VolumeCard : public platform::View<VolumeCard> {
public:
    VolumeCard(platform::Binding<bool> isPresented, std::shared_ptr<AudioPlayer> audioPlayer);

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    platform::Binding<bool> isPresented;
    platform::ObservedObject<AudioPlayer> audioPlayer;
};

// One card by itself, presented, over a new audio player, in the environment's default theme.
struct VolumeCard_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
