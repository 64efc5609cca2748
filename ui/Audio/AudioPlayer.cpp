#include "ui/Audio/AudioPlayer.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/av/AudioSession.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "ui/Extensions/SoundPlayer.hpp"

namespace ovrix {

namespace {

std::shared_ptr<platform::av::AudioPlayer> requiredSoundPlayer(const char* sound) {
    try {
        return makeSoundPlayer(sound);
    } catch (const std::exception& error) {
        // Only a sound of our own that cannot be read ends the process: running out ends the flow.
        if (platform::isExhaustion(error)) throw;
        std::fprintf(stderr, "Could not create AVAudioPlayer: %s\n", error.what());
        std::abort();
    }
}

}  // namespace

AudioPlayer::AudioPlayer() {
    auto& session = platform::av::AudioSession::sharedInstance();
    try {
        session.setCategory(platform::av::AudioSessionCategory::playback,
                            platform::av::AudioSessionCategoryOptions::mixWithOthers);
        session.setActive(true);
    } catch (const platform::Error& error) {
        std::fprintf(stderr, "Could not set category for AVAudioSession: %s\n", error.what());
    }
    chimePlayer_ = requiredSoundPlayer("chime");
    successPlayer_ = requiredSoundPlayer("success");
    completedPlayer_ = requiredSoundPlayer("completed");
}

std::shared_ptr<AudioPlayer> AudioPlayer::make() {
    std::shared_ptr<AudioPlayer> player(new AudioPlayer());
    for (const auto& sound : {player->chimePlayer_, player->successPlayer_, player->completedPlayer_}) {
        sound->setDelegate(player);
        sound->setVolume(0.5f);
        sound->prepareToPlay();
    }
    // Observing before reading: a change between the two still reaches `volume`.
    auto& session = platform::av::AudioSession::sharedInstance();
    std::weak_ptr<AudioPlayer> weak = player;
    player->observation_ = session.observeOutputVolume([weak](float reported) {
        platform::DispatchQueue::main().async([weak, reported] {
            if (auto self = weak.lock()) self->volume = reported;
        });
    });
    player->volume = session.outputVolume();
    return player;
}

AudioPlayer::~AudioPlayer() { observation_.cancel(); }

void AudioPlayer::playChime() { chimePlayer_->play(); }
void AudioPlayer::playSuccess() { successPlayer_->play(); }
void AudioPlayer::playCompleted() { completedPlayer_->play(); }

void AudioPlayer::setVolume(float value) {
    // A volume the system did not take is published again as the one it has: nothing else would tell
    // a control that shows the refused value to come back.
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    auto republish = [weak] {
        if (auto self = weak.lock()) self->volume = platform::av::SystemVolume::shared().volume();
    };
    const bool scheduled = platform::av::SystemVolume::shared().setVolume(value, [republish](bool taken) {
        if (!taken) republish();
    });
    if (!scheduled) platform::DispatchQueue::main().async(republish);
}

void AudioPlayer::audioPlayerDidFinishPlaying(platform::av::AudioPlayer& player, bool successfully) {
    if (successfully) player.stop();
}

}  // namespace ovrix
