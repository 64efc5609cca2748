#pragma once

#include <memory>

#include "platform/ui/Binding.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/AudioPlayer.hpp"

namespace ovrix {

// The first page: a dark blur over the whole screen (what lies behind the pager), and the volume check
// in an alert card while `showAudio` is true. Only the card's Continue closes it (the backdrop takes no
// dismissal); the owner of the flag starts the capture when it falls. The page reads no volume.
struct VolumePageView : platform::View<VolumePageView> {
    VolumePageView(platform::Binding<bool> showAudio, std::shared_ptr<AudioPlayer> audioPlayer)
        : showAudio(std::move(showAudio)), audioPlayer(std::move(audioPlayer)) {}

    platform::AnyView body() const override;

    platform::Binding<bool> showAudio;
    std::shared_ptr<AudioPlayer> audioPlayer;
};

// The page with a flag of its own (shown at first unless told otherwise) and an audio player.
class VolumePageDemoView : public platform::View<VolumePageDemoView> {
public:
    explicit VolumePageDemoView(bool showAudio = true) : showAudio(showAudio) {}
    platform::AnyView body() const override;

private:
    platform::State<bool> showAudio;
    platform::StateObject<AudioPlayer> player{[] { return AudioPlayer::make(); }};
};

struct VolumePageDemoView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
