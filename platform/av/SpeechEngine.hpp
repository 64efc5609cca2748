#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/av/SoundBuffer.hpp"
#include "platform/av/SpeechSynthesisVoice.hpp"
#include "platform/av/SpeechUtterance.hpp"

namespace platform::av {

// What an engine made of one utterance: its audio and the frame at which each word starts.
struct SynthesizedSpeech {
    std::shared_ptr<const SoundBuffer> audio;
    std::vector<std::size_t> wordStarts;
};

// Turns text into audio. The synthesizer calls it on the main thread, one utterance at a time.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual std::vector<SpeechSynthesisVoice> voices() = 0;
    virtual SynthesizedSpeech synthesize(const SpeechUtterance& utterance) = 0;

    // The process-wide engine: espeak-ng (the silent engine if espeak-ng cannot start). Tests replace
    // it with a recording engine of their own.
    static std::shared_ptr<SpeechEngine> shared();
    static void setShared(std::shared_ptr<SpeechEngine> engine);
};

}  // namespace platform::av
