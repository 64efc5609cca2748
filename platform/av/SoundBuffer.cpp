#include "platform/av/SoundBuffer.hpp"

#include <sndfile.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/Error.hpp"

namespace platform::av {

std::string_view describe(SoundFileError error) {
    switch (error) {
        case SoundFileError::unreadableAudioFile: return "The file is not readable audio";
    }
    return "Sound file error";
}

SoundBuffer::SoundBuffer(std::vector<float> samples, int channels, int sampleRate)
    : samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {}

double SoundBuffer::duration() const {
    return sampleRate_ > 0 ? static_cast<double>(frameCount()) / sampleRate_ : 0.0;
}

std::shared_ptr<const SoundBuffer> SoundBuffer::load(const std::filesystem::path& path) {
    SF_INFO info{};
    // Closed however the reading ends, an allocation that fails included.
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
    if (file == nullptr) {
        raise(SoundFileError::unreadableAudioFile, path.string() + " (" + sf_strerror(nullptr) + ")");
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        raise(SoundFileError::unreadableAudioFile, path.string() + " (no audio format)");
    }
    // Bounded by what a sound effect can be: a header that claims more than ten minutes is corrupt.
    constexpr sf_count_t maxFrames = sf_count_t{48000} * 600;
    const sf_count_t promised = std::min(info.frames, maxFrames);
    std::vector<float> samples(static_cast<std::size_t>(promised) * info.channels);
    const sf_count_t read = sf_readf_float(file.get(), samples.data(), promised);
    samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * info.channels);

    auto buffer = std::make_shared<SoundBuffer>(std::move(samples), info.channels, info.samplerate);
    buffer->complete_ = read == info.frames;
    return buffer;
}

}  // namespace platform::av
