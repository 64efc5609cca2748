#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/SoundBuffer.hpp"

namespace platform::av {

class AudioMixer;

// One sound being played by the mixer. Its controls may be used from any thread.
class MixerVoice {
public:
    // Takes the voice out of the mix at once; its end handler is not called.
    void stop();
    void setGain(float gain) { gain_.store(gain); }
    void setPaused(bool paused) { paused_.store(paused); }
    bool isPaused() const { return paused_.load(); }
    // Ends the voice early, when it reaches this frame of its buffer (the end handler is called then).
    void endAt(std::size_t frame);
    // Frames of the buffer played so far.
    std::size_t position() const { return position_.load(); }
    bool isActive() const { return active_.load(); }

private:
    friend class AudioMixer;
    MixerVoice(std::shared_ptr<const SoundBuffer> buffer, float gain, std::function<void()> onEnd)
        : buffer_(std::move(buffer)), onEnd_(std::move(onEnd)), gain_(gain) {}

    std::shared_ptr<const SoundBuffer> buffer_;
    std::function<void()> onEnd_;
    std::weak_ptr<AudioMixer> mixer_;
    std::atomic<float> gain_;
    std::atomic<bool> paused_{false};
    std::atomic<bool> active_{true};
    std::atomic<std::size_t> position_{0};
    std::atomic<std::size_t> end_{0};
    double cursor_ = 0;  // fractional read position, touched by the mixing thread only
};

// Mixes every playing sound into one output: the SDL2 audio device, or a silent sink when no device
// can be opened (headless machines, CI). The silent sink consumes sound in step with the main queue's
// clock, so sounds still finish on time, and on a manual clock tests decide when.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    enum class Output { device, silent };

    // The process-wide mixer, opened at first use: OVRIX_AUDIO_OUTPUT=silent forces the silent sink;
    // otherwise the default SDL2 device, or the silent sink when that cannot be opened.
    static std::shared_ptr<AudioMixer> shared();
    // Replaces the process-wide mixer (tests install a silent one).
    static void setShared(std::shared_ptr<AudioMixer> mixer);

    // Opens the default SDL2 audio device; falls back to the silent sink, logging the reason once.
    static std::shared_ptr<AudioMixer> openDevice();
    static std::shared_ptr<AudioMixer> makeSilent();

    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Starts a sound at `gain`. `onEnd` runs on the main queue when the sound has played to its end.
    std::shared_ptr<MixerVoice> start(std::shared_ptr<const SoundBuffer> buffer, float gain,
                                      std::function<void()> onEnd);

    // Mixes the next `frames` frames (interleaved stereo float) into `out`, overwriting it.
    void render(float* out, std::size_t frames);

    Output output() const { return output_; }
    bool isSilent() const { return output_ == Output::silent; }
    std::size_t activeVoiceCount() const;

private:
    struct Device;
    explicit AudioMixer(Output output);
    void remove(MixerVoice* voice);
    void scheduleSilentPull();

    friend class MixerVoice;

    Output output_;
    std::unique_ptr<Device> device_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<MixerVoice>> voices_;
    bool silentPullScheduled_ = false;
};

}  // namespace platform::av
