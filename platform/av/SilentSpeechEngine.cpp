/*
 * Turns text into silence whose length depends only on its word count, keeping no state between
 * calls.
 */
#include "platform/av/SilentSpeechEngine.hpp"

#include <sstream>
#include <string>

namespace platform::av {

SilentSpeechEngine::SilentSpeechEngine(double secondsPerWord) : secondsPerWord_(secondsPerWord) {}

std::vector<SpeechSynthesisVoice> SilentSpeechEngine::voices() { return {}; }

SynthesizedSpeech SilentSpeechEngine::synthesize(const SpeechUtterance& utterance) {
    std::istringstream words(utterance.speechString);
    std::size_t count = 0;
    for (std::string word; words >> word;) ++count;

    // At 0.25 seconds and 16000 Hz a word is 4000 frames, so three words start at 0, 4000 and 8000
    // in 12000 frames; blank text gives empty audio.
    const auto framesPerWord = static_cast<std::size_t>(secondsPerWord_ * sampleRate);
    SynthesizedSpeech speech;
    for (std::size_t i = 0; i < count; ++i) speech.wordStarts.push_back(i * framesPerWord);
    speech.audio = std::make_shared<SoundBuffer>(std::vector<float>(count * framesPerWord, 0.0f), 1, sampleRate);
    return speech;
}

}  // namespace platform::av
