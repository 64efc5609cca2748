#pragma once

#include <optional>
#include <string>

#include "platform/av/SpeechSynthesisVoice.hpp"

namespace platform::av {

// Speaking rates on the platform's scale of 0 (slowest) to 1 (fastest).
inline constexpr float speechUtteranceMinimumSpeechRate = 0.0f;
inline constexpr float speechUtteranceMaximumSpeechRate = 1.0f;
inline constexpr float speechUtteranceDefaultSpeechRate = 0.5f;

// A text to speak, with the voice (none: the engine's default voice) and rate to speak it with.
struct SpeechUtterance {
    explicit SpeechUtterance(std::string text) : speechString(std::move(text)) {}

    std::string speechString;
    std::optional<SpeechSynthesisVoice> voice;
    float rate = speechUtteranceDefaultSpeechRate;
};

}  // namespace platform::av
