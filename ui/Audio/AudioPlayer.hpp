#pragma once

#include <memory>

#include "platform/av/AudioPlayer.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"

namespace ovrix {

// The flow's sound effects ("chime", "success", "completed" from the framework bundle, each at half its
// full gain, mixing with one another and with other programs' audio) and the system output volume.
// Used on the main thread; made with make(). A sound missing from the bundle or unreadable stops the
// process; a machine without an audio device plays into a silent sink.
class AudioPlayer : public platform::ObservableObject,
                    public platform::av::AudioPlayerDelegate,
                    public std::enable_shared_from_this<AudioPlayer> {
public:
    static std::shared_ptr<AudioPlayer> make();
    ~AudioPlayer() override;

    // The system output volume, 0 to 1; changes on the main queue when the system reports a new value.
    platform::Published<float> volume{*this, 0.0f};
    platform::AnyPublisher<float> pub_volume() const { return volume.publisher(); }

    // Each plays its sound from the start; while that sound still plays, nothing changes.
    void playChime();
    void playSuccess();
    void playCompleted();
    // Asks the system for a new output volume; `volume` follows once the system reports it. When the
    // system does not take it, `volume` is published again (on the main queue) with the volume it has.
    void setVolume(float value);

    void audioPlayerDidFinishPlaying(platform::av::AudioPlayer& player, bool successfully) override;

private:
    AudioPlayer();

    std::shared_ptr<platform::av::AudioPlayer> chimePlayer_;
    std::shared_ptr<platform::av::AudioPlayer> successPlayer_;
    std::shared_ptr<platform::av::AudioPlayer> completedPlayer_;
    platform::av::VolumeObservation observation_;
};

}  // namespace ovrix
