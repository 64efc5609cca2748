#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/av/SystemVolume.hpp"
#include "platform/foundation/Error.hpp"

namespace platform::av {

enum class AudioSessionCategory { soloAmbient, ambient, playback };

// Category options, combinable with `|`.
enum class AudioSessionCategoryOptions : unsigned { none = 0, mixWithOthers = 1 };

constexpr AudioSessionCategoryOptions operator|(AudioSessionCategoryOptions a, AudioSessionCategoryOptions b) {
    return static_cast<AudioSessionCategoryOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class AudioSessionError { categoryRefused, activationRefused };

std::string_view describe(AudioSessionError error);

// The application's audio session: how its sound mixes with other programs, whether it is active,
// and the system output volume. On Linux every program mixes into the sound server, so configuring
// always succeeds unless a test has injected a failure.
class AudioSession {
public:
    static AudioSession& sharedInstance();

    // Throws `TypedError<AudioSessionError>` when refused.
    void setCategory(AudioSessionCategory category,
                     AudioSessionCategoryOptions options = AudioSessionCategoryOptions::none);
    void setActive(bool active);

    AudioSessionCategory category() const;
    AudioSessionCategoryOptions categoryOptions() const;
    bool isActive() const;
    // How often the category was set, successfully or not (each audio player configures it again).
    int configurationCount() const;

    // The system output volume, 0 to 1.
    float outputVolume() const { return SystemVolume::shared().volume(); }
    // Observes the output volume: new values only, on a thread other than the main one.
    VolumeObservation observeOutputVolume(std::function<void(float volume)> handler) {
        return SystemVolume::shared().observe(std::move(handler));
    }

    // For tests: the next setCategory / setActive fails with this reason.
    void failNextSetCategory(std::string reason);
    void failNextSetActive(std::string reason);
    // For tests: back to the state of a fresh process.
    void reset();

private:
    AudioSession() = default;

    mutable std::mutex mutex_;
    AudioSessionCategory category_ = AudioSessionCategory::soloAmbient;
    AudioSessionCategoryOptions options_ = AudioSessionCategoryOptions::none;
    bool active_ = false;
    int configurations_ = 0;
    std::optional<std::string> categoryFailure_;
    std::optional<std::string> activationFailure_;
};

}  // namespace platform::av
