#pragma once

#include <filesystem>
#include <memory>

#include "platform/av/AudioMixer.hpp"
#include "platform/av/SoundBuffer.hpp"

namespace platform::av {

class AudioPlayer;

// Told when a player has played its sound to the end. `successfully` is false when the file's audio
// could not all be decoded.
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
};

enum class AudioFileType { coreAudioFormat };

// Plays one sound file through the mixer. Used from the main thread; the finish callback is
// delivered on the main queue.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // Opens the file; throws `TypedError<SoundFileError>` (with the path) when it is not readable audio.
    // The hint names the expected format; the file's own header decides.
    static std::shared_ptr<AudioPlayer> create(const std::filesystem::path& url,
                                               AudioFileType fileTypeHint = AudioFileType::coreAudioFormat,
                                               std::shared_ptr<AudioMixer> mixer = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Gain of this player, 0 to 1 (clamped), applied on top of the system volume.
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Decodes the sound ahead of the first play. Returns whether the player is ready.
    bool prepareToPlay();
    // Starts playing from the start; while the sound is playing it changes nothing. Returns whether it plays.
    bool play();
    // Stops playing; the next play starts from the beginning. No finish callback follows.
    void stop();
    bool isPlaying() const;

    const std::filesystem::path& url() const { return url_; }
    double duration() const;

private:
    AudioPlayer(std::filesystem::path url, std::shared_ptr<const SoundBuffer> buffer,
                std::shared_ptr<AudioMixer> mixer);
    void didReachEnd(const std::shared_ptr<MixerVoice>& voice);

    std::filesystem::path url_;
    std::shared_ptr<const SoundBuffer> buffer_;
    std::shared_ptr<AudioMixer> mixer_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    std::shared_ptr<MixerVoice> voice_;
    float volume_ = 1.0f;
};

}  // namespace platform::av
