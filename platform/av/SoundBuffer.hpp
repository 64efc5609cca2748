#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.hpp"

namespace platform::av {

enum class SoundFileError { unreadableAudioFile };

std::string_view describe(SoundFileError error);

// Decoded audio kept in memory: interleaved 32-bit float frames at the file's own rate.
class SoundBuffer {
public:
    SoundBuffer(std::vector<float> samples, int channels, int sampleRate);

    // Decodes a whole file (Core Audio Format or any other format libsndfile reads). Throws
    // `TypedError<SoundFileError>` with the path and libsndfile's reason when it is not readable audio,
    // a PosixError (EMFILE, ENFILE: running out) when no descriptor is left to open it, and
    // std::bad_alloc when libsndfile runs out of memory.
    // `complete()` is false when the file held fewer frames than its header promised.
    static std::shared_ptr<const SoundBuffer> load(const std::filesystem::path& path);

    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    std::size_t frameCount() const { return channels_ > 0 ? samples_.size() / channels_ : 0; }
    double duration() const;
    bool complete() const { return complete_; }

private:
    std::vector<float> samples_;
    int channels_;
    int sampleRate_;
    bool complete_ = true;
};

}  // namespace platform::av
