#pragma once

#include <cstddef>
#include <vector>

#include "platform/av/SpeechEngine.hpp"

namespace platform::av {

// Speech with no synthesizer behind it: silence of a fixed length per word, with word starts, so the
// synthesizer's queue, timing and word-boundary stop behave as with real speech. What the process
// speaks with when espeak-ng cannot start. It has no voices.
class SilentSpeechEngine : public SpeechEngine {
public:
    static constexpr int sampleRate = 16000;

    explicit SilentSpeechEngine(double secondsPerWord = 0.25);

    std::vector<SpeechSynthesisVoice> voices() override;
    SynthesizedSpeech synthesize(const SpeechUtterance& utterance) override;

private:
    const double secondsPerWord_;
};

}  // namespace platform::av
