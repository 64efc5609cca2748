#pragma once

#include <memory>
#include <string>

#include "platform/av/AudioMixer.hpp"
#include "platform/av/AudioSession.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Audio/AudioPlayer.hpp"

namespace ovrix::testing {

// The simulated system volume, counting every volume the system was asked to apply; it can be told
// to refuse them.
class CountingVolumeBackend : public platform::av::SimulatedVolumeBackend {
public:
    using SimulatedVolumeBackend::SimulatedVolumeBackend;
    bool apply(float volume) override {
        ++applied;
        return !refusing && SimulatedVolumeBackend::apply(volume);
    }
    int applied = 0;
    bool refusing = false;
};

// A manual clock, a fresh simulated system volume and a silent mixer, and the audio player over them.
struct VolumeWorld {
    platform::ManualClock clock;
    std::shared_ptr<CountingVolumeBackend> backend;
    std::shared_ptr<platform::av::AudioMixer> mixer = platform::av::AudioMixer::makeSilent();
    std::shared_ptr<AudioPlayer> player;

    explicit VolumeWorld(float systemVolume) : backend(std::make_shared<CountingVolumeBackend>(systemVolume)) {
        platform::av::AudioSession::sharedInstance().reset();
        platform::av::SystemVolume::shared().setBackend(backend);
        platform::av::AudioMixer::setShared(mixer);
        player = AudioPlayer::make();
    }

    // Lets every set fall due and every report reach the main queue, until nothing is left.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            clock.advance(0.02);
            platform::av::SystemVolume::shared().waitForNotifications();
            clock.runUntilIdle();
        }
    }
};

// The node of the thumb's percentage label, or null.
inline platform::Node* percentageLabel(platform::TreeHost& host) {
    return host.find([](platform::Node& n) {
        const auto* text = n.view().as<platform::Text>();
        return text && text->argument.has_value();
    });
}

inline std::string labelText(platform::TreeHost& host) {
    platform::Node* label = percentageLabel(host);
    return label ? label->view().as<platform::Text>()->string() : std::string("(no label)");
}

// Where the thumb's centre was drawn, in root points: the label sits at its centre.
inline platform::Point thumbCentre(platform::TreeHost& host) {
    host.record();
    platform::Node* label = percentageLabel(host);
    return label ? label->frame().center().applying(label->drawTransform) : platform::Point{-1, -1};
}

}  // namespace ovrix::testing
