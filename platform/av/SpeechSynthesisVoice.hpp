#pragma once

#include <string>
#include <vector>

namespace platform::av {

enum class SpeechSynthesisVoiceQuality : int { defaultQuality = 1, enhanced = 2, premium = 3 };

// An installed voice. `language` is in the "en-US" form (lower-case language, upper-case region).
struct SpeechSynthesisVoice {
    std::string identifier;
    std::string name;
    std::string language;
    SpeechSynthesisVoiceQuality quality = SpeechSynthesisVoiceQuality::defaultQuality;

    // The voices of the process-wide speech engine, in its order.
    static std::vector<SpeechSynthesisVoice> speechVoices();

    bool operator==(const SpeechSynthesisVoice&) const = default;
};

}  // namespace platform::av
