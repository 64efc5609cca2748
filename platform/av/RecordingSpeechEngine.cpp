/*
 * Stands in for a synthesizer: it returns silence with evenly spaced word starts and keeps a
 * record of what it was asked to speak. synthesize() appends to the record, which spoken() and
 * spokenTexts() return as copies. One mutex guards both the record and the replaceable voice list.
 */
#include "platform/av/RecordingSpeechEngine.hpp"

#include <sstream>

namespace platform::av {

RecordingSpeechEngine::RecordingSpeechEngine(std::vector<SpeechSynthesisVoice> voices, double secondsPerWord)
    : voices_(std::move(voices)), secondsPerWord_(secondsPerWord) {}

std::vector<SpeechSynthesisVoice> RecordingSpeechEngine::voices() {
    std::lock_guard lock(mutex_);
    return voices_;
}

void RecordingSpeechEngine::setVoices(std::vector<SpeechSynthesisVoice> voices) {
    std::lock_guard lock(mutex_);
    voices_ = std::move(voices);
}

SynthesizedSpeech RecordingSpeechEngine::synthesize(const SpeechUtterance& utterance) {
    std::istringstream words(utterance.speechString);
    std::size_t count = 0;
    // Words are runs of non-whitespace, so punctuation attached to a word adds none, and blank
    // text counts zero.
    for (std::string word; words >> word;) ++count;

    const auto framesPerWord = static_cast<std::size_t>(secondsPerWord_ * sampleRate);
    SynthesizedSpeech speech;
    for (std::size_t i = 0; i < count; ++i) speech.wordStarts.push_back(i * framesPerWord);
    speech.audio = std::make_shared<SoundBuffer>(std::vector<float>(count * framesPerWord, 0.0f), 1, sampleRate);

    std::lock_guard lock(mutex_);
    // The time noted is that of synthesis, taken from the current Clock, not of playback.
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
