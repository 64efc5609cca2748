#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/SilentSpeechEngine.hpp"
#include "platform/dispatch/Clock.hpp"

namespace platform::av {

// One utterance the recording engine was asked to speak, and when (on the dispatch clock).
struct SpokenUtterance {
    std::string text;
    std::optional<SpeechSynthesisVoice> voice;
    float rate = 0;
    TimePoint time;
};

// A stand-in engine for tests: it records what it is asked to speak and speaks it as the silent
// engine does, so the synthesizer's queue, timing and word-boundary stop behave as with real speech.
// Its voice list is whatever the test gives it.
class RecordingSpeechEngine : public SilentSpeechEngine {
public:
    explicit RecordingSpeechEngine(std::vector<SpeechSynthesisVoice> voices = {}, double secondsPerWord = 0.25);

    std::vector<SpeechSynthesisVoice> voices() override;
    SynthesizedSpeech synthesize(const SpeechUtterance& utterance) override;

    void setVoices(std::vector<SpeechSynthesisVoice> voices);
    std::vector<SpokenUtterance> spoken() const;
    std::vector<std::string> spokenTexts() const;

private:
    mutable std::mutex mutex_;
    std::vector<SpeechSynthesisVoice> voices_;
    std::vector<SpokenUtterance> spoken_;
};

}  // namespace platform::av
