#include "platform/av/SoundBuffer.hpp"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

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

namespace {

// libsndfile tells running out only by an error number of its own that its header does not export:
// known by the text it gives that number.
bool ranOutOfMemory(int error) {
    return error != SF_ERR_NO_ERROR && std::strcmp(sf_error_number(error), "Internal malloc () failed.") == 0;
}

}  // namespace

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
        if (ranOutOfMemory(sf_error(nullptr))) throw std::bad_alloc();
        raise(SoundFileError::unreadableAudioFile, path.string() + " (" + sf_strerror(nullptr) + ")");
    }
    // An open whose header could not be read whole for want of memory still gives a file, whose
    // frames read as silence: running out, not a sound.
    if (ranOutOfMemory(sf_error(file.get()))) throw std::bad_alloc();
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        raise(SoundFileError::unreadableAudioFile, path.string() + " (no audio format)");
    }
    // Bounded by what a sound effect can be: a header that claims more than ten minutes is corrupt.
    constexpr sf_count_t maxFrames = sf_count_t{48000} * 600;
    const sf_count_t promised = std::min(info.frames, maxFrames);
    std::vector<float> samples(static_cast<std::size_t>(promised) * info.channels);
    const sf_count_t read = sf_readf_float(file.get(), samples.data(), promised);
    // A short read is a truncated file, unless the decoder ran out of memory on the way.
    if (read < promised && ranOutOfMemory(sf_error(file.get()))) throw std::bad_alloc();
    samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * info.channels);

    auto buffer = std::make_shared<SoundBuffer>(std::move(samples), info.channels, info.samplerate);
    buffer->complete_ = read == info.frames;
    return buffer;
}

}  // namespace platform::av
