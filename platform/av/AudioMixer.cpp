/*
 * Mixes the active voices into 48 kHz stereo. render() does the work, and two drivers pull it:
 * SDL's callback thread for a real device, or a repeating main-queue task for the silent sink. The
 * mutex guards the voice list, while voice controls are atomics that render() reads once per
 * block. A voice that plays out leaves the list and has its end handler queued on the main queue;
 * a stopped one leaves without it.
 */
#include "platform/av/AudioMixer.hpp"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/av/FileSizeSignalGuard.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ExceptionThrownBy.hpp"
#include "platform/dispatch/RunLoop.hpp"

namespace platform::av {

namespace {

// The silent sink pulls this much sound per turn of the main queue.
constexpr double silentPullInterval = 0.01;
// 48000 frames per second times 0.01 seconds gives 480 frames per pull.
constexpr std::size_t silentPullFrames = static_cast<std::size_t>(AudioMixer::sampleRate * silentPullInterval);

std::mutex sharedMutex;
std::shared_ptr<AudioMixer> sharedMixer;

bool silentRequested() {
    const char* value = std::getenv("OVRIX_AUDIO_OUTPUT");
    return value != nullptr && std::strcmp(value, "silent") == 0;
}

// ALSA tells of a missing device on standard error, several lines of its own, while SDL tries it;
// SDL's error says the same in one line, which is what a person sees (openDevice()).
void keepAlsaQuiet(const char*, int, const char*, int, const char*, ...) {}

// While it lives, ALSA's reports go nowhere; afterwards they go to standard error again.
class AlsaQuiet {
public:
    AlsaQuiet() { snd_lib_error_set_handler(keepAlsaQuiet); }
    ~AlsaQuiet() { snd_lib_error_set_handler(nullptr); }
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;
};

}  // namespace

// Owns an opened device together with SDL's audio subsystem; an id of 0 means there is nothing to
// release.
struct AudioMixer::Device {
    SDL_AudioDeviceID id = 0;
    ~Device() {
        if (id != 0) {
            SDL_CloseAudioDevice(id);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
};

void MixerVoice::stop() {
    // The exchange settles a race with render(): whichever clears the flag first decides whether
    // the end handler runs.
    if (!active_.exchange(false)) return;
    if (auto mixer = mixer_.lock()) mixer->remove(this);
}

void MixerVoice::endAt(std::size_t frame) {
    // The end can move earlier but not later: after endAt(400), endAt(600) leaves it at 400. A
    // frame already passed ends the voice at the next unpaused render.
    end_.store(std::min(frame, end_.load()));
}

AudioMixer::AudioMixer(Output output) : output_(output) {}

AudioMixer::~AudioMixer() {
    // The device's callback must stop before the voices it reads go away.
    device_.reset();
}

std::shared_ptr<AudioMixer> AudioMixer::shared() {
    std::lock_guard lock(sharedMutex);
    // Opened under the lock, so simultaneous first callers get the same mixer.
    if (!sharedMixer) sharedMixer = silentRequested() ? makeSilent() : openDevice();
    return sharedMixer;
}

void AudioMixer::setShared(std::shared_ptr<AudioMixer> mixer) {
    std::lock_guard lock(sharedMutex);
    sharedMixer = std::move(mixer);
}

std::shared_ptr<AudioMixer> AudioMixer::makeSilent() {
    return std::shared_ptr<AudioMixer>(new AudioMixer(Output::silent));
}

std::shared_ptr<AudioMixer> AudioMixer::openDevice() {
    auto fallBack = [](const std::string& reason) {
        std::fprintf(stderr, "audio: no output device (%s); sounds go to a silent sink\n", reason.c_str());
        return makeSilent();
    };
    const AlsaQuiet quiet;
    // The sound server's client may not make its shared memory: SDL then tries the next driver.
    const FileSizeSignalGuard fileSize;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallBack(SDL_GetError());

    auto mixer = std::shared_ptr<AudioMixer>(new AudioMixer(Output::device));
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = channels;
    wanted.samples = 1024;
    // A raw pointer, so the callback does not keep the mixer alive; the destructor closes the
    // device before the mixer is gone.
    wanted.userdata = mixer.get();
    wanted.callback = [](void* userdata, Uint8* stream, int length) {
        // SDL's thread: no exception may cross its C code. A render that ran out of memory plays
        // silence, and the main thread hears why.
        std::exception_ptr failure = exceptionThrownBy([&] {
            static_cast<AudioMixer*>(userdata)->render(reinterpret_cast<float*>(stream),
                                                       static_cast<std::size_t>(length) / (sizeof(float) * channels));
        });
        if (failure) {
            std::fill(stream, stream + length, Uint8{0});
            RunLoop::main().fail(std::move(failure));
        }
    };
    SDL_AudioSpec obtained{};
    // The final 0 allows SDL no format changes, so the callback can rely on stereo float at 48 kHz
    // even if the hardware differs.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        // Copied before the next SDL call, which may replace the error text.
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fallBack(reason);
    }
    mixer->device_ = std::make_unique<Device>();
    mixer->device_->id = id;
    // SDL opens devices paused; callbacks begin here, after the mixer owns the device.
    SDL_PauseAudioDevice(id, 0);
    return mixer;
}

std::shared_ptr<MixerVoice> AudioMixer::start(std::shared_ptr<const SoundBuffer> buffer, float gain,
                                              std::function<void()> onEnd) {
    const std::size_t frames = buffer ? buffer->frameCount() : 0;
    auto voice = std::shared_ptr<MixerVoice>(new MixerVoice(std::move(buffer), gain, std::move(onEnd)));
    // Weak, because the mixer's list already owns the voice and a strong link back would form a
    // cycle.
    voice->mixer_ = weak_from_this();
    voice->end_.store(frames);
    {
        std::lock_guard lock(mutex_);
        voices_.push_back(voice);
    }
    if (isSilent()) scheduleSilentPull();
    return voice;
}

void AudioMixer::remove(MixerVoice* voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const auto& v) { return v.get() == voice; });
}

std::size_t AudioMixer::activeVoiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::render(float* out, std::size_t frames) {
    std::fill(out, out + frames * channels, 0.0f);
    std::vector<std::shared_ptr<MixerVoice>> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto& voice : voices_) {
            // A paused voice keeps its place in the list and its cursor, so it resumes where it
            // left off.
            if (voice->paused_.load()) continue;
            const SoundBuffer& buffer = *voice->buffer_;
            const int sourceChannels = buffer.channels();
            const float* samples = buffer.samples().data();
            const std::size_t end = std::min(voice->end_.load(), buffer.frameCount());
            // Source frames advanced per output frame: a 24000 Hz buffer gives 0.5, so each source
            // frame spans two output frames.
            const double step = static_cast<double>(buffer.sampleRate()) / sampleRate;
            const float gain = voice->gain_.load();
            double cursor = voice->cursor_;
            for (std::size_t i = 0; i < frames; ++i) {
                const auto index = static_cast<std::size_t>(cursor);
                // Also protects the next line's end - 1 from wrapping when end is 0.
                if (index >= end) break;
                const float fraction = static_cast<float>(cursor - static_cast<double>(index));
                // The last frame has no successor, so it is blended with itself.
                const std::size_t next = std::min(index + 1, end - 1);
                auto sample = [&](int channel) {
                    const float a = samples[index * sourceChannels + channel];
                    const float b = samples[next * sourceChannels + channel];
                    // Linear interpolation: at cursor 2.5 the result is halfway between frames 2
                    // and 3.
                    return a + (b - a) * fraction;
                };
                const float left = sample(0);
                // Mono plays on both sides; channels beyond the second are ignored.
                const float right = sourceChannels > 1 ? sample(1) : left;
                out[i * channels] += left * gain;
                out[i * channels + 1] += right * gain;
                cursor += step;
            }
            // Keeps the fraction between blocks, so resampling continues without a jump at the
            // block boundary.
            voice->cursor_ = cursor;
            // The cursor can step past the end, so the reported position is capped there.
            const auto played = std::min(static_cast<std::size_t>(cursor), end);
            voice->position_.store(played);
            if (played >= end) ended.push_back(voice);
        }
        std::erase_if(voices_, [&ended](const auto& v) {
            return std::find(ended.begin(), ended.end(), v) != ended.end();
        });
    }
    // Runs after the mutex is released; the handlers themselves run later on the main queue, not
    // on the audio thread.
    for (auto& voice : ended) {
        if (!voice->active_.exchange(false)) continue;  // stopped meanwhile
        if (voice->onEnd_) DispatchQueue::main().async(std::move(voice->onEnd_));
    }
    // Clamped after summing, since voices add up: two at 0.8 make 1.6, which becomes 1.0.
    for (std::size_t i = 0; i < frames * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::scheduleSilentPull() {
    {
        std::lock_guard lock(mutex_);
        // One pending pull serves all voices; a second would consume sound at double speed.
        if (silentPullScheduled_) return;
        silentPullScheduled_ = true;
    }
    std::weak_ptr<AudioMixer> weak = weak_from_this();
    DispatchQueue::main().asyncAfter(silentPullInterval, [weak] {
        auto mixer = weak.lock();
        if (!mixer) return;
        {
            std::lock_guard lock(mixer->mutex_);
            // Cleared before rendering, so the call below, or a start() from another thread, can
            // schedule the next pull.
            mixer->silentPullScheduled_ = false;
        }
        std::vector<float> scratch(silentPullFrames * channels);
        mixer->render(scratch.data(), silentPullFrames);
        // Paused voices count too, so pulling goes on and they can resume without a new start().
        // With no voices left, the chain ends until the next start().
        if (mixer->activeVoiceCount() > 0) mixer->scheduleSilentPull();
    });
}

}  // namespace platform::av
