#include "platform/av/SoundBuffer.hpp"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"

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
    // Opened here, not by libsndfile, which tells no errno: a file that cannot be opened for want of
    // descriptors is running out (PosixError, isExhaustion), not audio that cannot be read.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (isDescriptorShortage(error)) throw PosixError(error, path.string());
        raise(SoundFileError::unreadableAudioFile, path.string() + " (" + std::strerror(error) + ")");
    }
    const struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    SF_INFO info{};
    // Closed however the reading ends, an allocation that fails included (before the descriptor,
    // which stays ours).
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE), sf_close);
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
