#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/av/SpeechEngine.hpp"

namespace platform::av {

enum class SpeechEngineError { unavailable };

std::string_view describe(SpeechEngineError error);

// Speech from espeak-ng, synthesized into memory (espeak-ng itself never touches a sound device).
// espeak-ng keeps one global state, so every instance shares it behind one lock.
class EspeakSpeechEngine : public SpeechEngine {
public:
    // Throws `TypedError<SpeechEngineError>` when espeak-ng cannot start (its data is missing). A file
    // of espeak-ng's that cannot be opened for want of descriptors throws a PosixError (EMFILE,
    // ENFILE), and memory espeak-ng could not have std::bad_alloc (running out, both:
    // platform::isExhaustion), here, in voices() (whose list is then not kept) and in synthesize().
    EspeakSpeechEngine();

    std::vector<SpeechSynthesisVoice> voices() override;
    SynthesizedSpeech synthesize(const SpeechUtterance& utterance) override;

    // espeak-ng's words per minute for a rate on the 0–1 scale: the default rate 0.5 is espeak-ng's own
    // default of 175.
    static int wordsPerMinute(float rate);
    // "en-us" → "en-US", "en-gb-x-rp" → "en-GB-x-rp", "cmn-latn-pinyin" → "cmn-Latn-pinyin".
    static std::string platformLanguageCode(std::string_view espeakLanguage);

private:
    int sampleRate_ = 0;
};

}  // namespace platform::av
