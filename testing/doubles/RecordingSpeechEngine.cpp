/*
 * Logs utterances as they pass through the silent engine, whose speech is returned unchanged. One
 * mutex guards both the voice list and the log, and readers get copies of either.
 */
#include "testing/doubles/RecordingSpeechEngine.hpp"

namespace platform::av {

RecordingSpeechEngine::RecordingSpeechEngine(std::vector<SpeechSynthesisVoice> voices, double secondsPerWord)
    : SilentSpeechEngine(secondsPerWord), voices_(std::move(voices)) {}

std::vector<SpeechSynthesisVoice> RecordingSpeechEngine::voices() {
    std::lock_guard lock(mutex_);
    return voices_;
}

void RecordingSpeechEngine::setVoices(std::vector<SpeechSynthesisVoice> voices) {
    std::lock_guard lock(mutex_);
    voices_ = std::move(voices);
}

SynthesizedSpeech RecordingSpeechEngine::synthesize(const SpeechUtterance& utterance) {
    // Runs before the lock is taken, so readers are not held up by it, and an utterance whose
    // synthesis throws is not logged.
    SynthesizedSpeech speech = SilentSpeechEngine::synthesize(utterance);
    std::lock_guard lock(mutex_);
    // The time is read under the lock, after synthesis, so it marks the logging.
    spoken_.push_back({utterance.speechString, utterance.voice, utterance.rate, Clock::current()->now()});
    return speech;
}

std::vector<SpokenUtterance> RecordingSpeechEngine::spoken() const {
    std::lock_guard lock(mutex_);
    return spoken_;
}

std::vector<std::string> RecordingSpeechEngine::spokenTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& s : spoken_) texts.push_back(s.text);
    return texts;
}

}  // namespace platform::av
