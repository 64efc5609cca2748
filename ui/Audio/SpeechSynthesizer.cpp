/*
 * Turns prompts into utterances and hands them to the platform's synthesizer, which does the
 * queueing and speaking. A localization key or a plain text first passes the check in mayQueue;
 * then queue picks a voice for the language and sends the utterance off. The way back is the
 * delegate callbacks, the only code here that changes isSpeaking, so speak and stop do not touch
 * the flag themselves. The delegate is set in make, not in the constructor, so an object has to
 * come from make for the flag to follow the speech.
 */
#include "ui/Audio/SpeechSynthesizer.hpp"

#include <vector>

#include "platform/foundation/DesignTimePreview.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"

namespace ovrix {

namespace {

using platform::av::SpeechSynthesisVoice;
using platform::av::SpeechSynthesisVoiceQuality;

// The voices of a language, in the platform's order. English means exactly "en-US".
std::vector<SpeechSynthesisVoice> voicesOf(const std::vector<SpeechSynthesisVoice>& voices, std::string_view language) {
    std::vector<SpeechSynthesisVoice> found;
    for (const auto& voice : voices) {
        const std::string_view code = voice.language;
        // "de" matches "de" and "de-AT" but not a longer code such as "den", as a hyphen must
        // follow. The size is compared first because reading one past the end of a string_view is
        // not allowed.
        const bool matches = language == "en"
                                 ? code == "en-US"
                                 : code == language || (code.starts_with(language) && code.size() > language.size() &&
                                                        code[language.size()] == '-');
        if (matches) found.push_back(voice);
    }
    return found;
}

// Picks one voice from a list already narrowed to a language, and returns none only for an empty
// list. Quality is the outer loop, so a premium voice at the end of the list beats an enhanced one
// at its start; among equals the first listed wins.
std::optional<SpeechSynthesisVoice> best(const std::vector<SpeechSynthesisVoice>& voices, bool english) {
    // Our platform has no system old enough to lack premium voices.
    for (auto quality : {SpeechSynthesisVoiceQuality::premium, SpeechSynthesisVoiceQuality::enhanced}) {
        for (const auto& voice : voices) {
            if (voice.quality == quality) return voice;
        }
    }
    if (english) {
        for (const auto& voice : voices) {
            if (voice.name.find("Samantha") != std::string::npos) return voice;
        }
    }
    if (voices.empty()) return std::nullopt;
    return voices.front();
}

}  // namespace

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::make() {
    // The constructor is private, so make_shared cannot reach it. The delegate can be set only
    // once a shared pointer owns the object, which is not yet so inside the constructor.
    std::shared_ptr<SpeechSynthesizer> synthesizer(new SpeechSynthesizer());
    synthesizer->synthesizer_->setDelegate(synthesizer);
    return synthesizer;
}

SpeechSynthesizer::SpeechSynthesizer() : synthesizer_(std::make_unique<platform::av::SpeechSynthesizer>()) {
    synthesizer_->setUsesApplicationAudioSession(false);
}

SpeechSynthesizer::~SpeechSynthesizer() {
    // The voice stops first; telling of the cancel may want memory there is not, and is then left
    // out (the platform synthesizer's own destructor stops its voice in any case).
    try {
        synthesizer_->stopSpeaking(platform::av::SpeechBoundary::immediate);
    } catch (...) {
    }
}

bool SpeechSynthesizer::mayQueue() const { return isEnabled.get() && !platform::DesignTimePreview::isOn(); }

void SpeechSynthesizer::speak(const platform::LocalizedStringKey& key, const platform::Locale& locale) {
    // Checked before the lookup, so a silent synthesizer does not even resolve the key.
    if (!mayQueue()) return;
    queue(stringValue(key, locale), ovrixLanguage(ovrixBundle(), locale));
}

void SpeechSynthesizer::speakText(const std::string& text) {
    if (!mayQueue()) return;
    // Dereferenced without a test: the framework's locale must have a language code.
    queue(text, *ovrixLocale().languageCode());
}

void SpeechSynthesizer::queue(const std::string& text, std::string_view language) {
    // An empty prompt (a key without text) would only flicker the speaking flag.
    if (text.empty()) return;
    auto utterance = std::make_shared<platform::av::SpeechUtterance>(text);
    // Chosen again for each utterance, so a voice installed meanwhile is found. It may be empty
    // when no voice is installed.
    utterance->voice = defaultVoice(language);
    utterance->rate = platform::av::speechUtteranceDefaultSpeechRate;
    synthesizer_->speak(std::move(utterance));
}

void SpeechSynthesizer::stop() { synthesizer_->stopSpeaking(platform::av::SpeechBoundary::word); }

std::optional<SpeechSynthesisVoice> SpeechSynthesizer::defaultVoice(std::string_view language) {
    const auto installed = SpeechSynthesisVoice::speechVoices();
    // English goes straight to the step below, which would otherwise run twice. With no French
    // voice installed, "fr" falls through to an "en-US" one, and without that to the first voice
    // of any language.
    if (language != "en") {
        if (auto voice = best(voicesOf(installed, language), false)) return voice;
    }
    if (auto voice = best(voicesOf(installed, "en"), true)) return voice;
    if (!installed.empty()) return installed.front();
    return std::nullopt;
}

// The platform's synthesizer reports on the main queue, so the flag changes there.
void SpeechSynthesizer::speechSynthesizerDidStart(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) {
    isSpeaking = true;
}
void SpeechSynthesizer::speechSynthesizerDidContinue(platform::av::SpeechSynthesizer&,
                                                     const platform::av::SpeechUtterance&) {
    // A pause has cleared the flag, so resuming has to set it again.
    isSpeaking = true;
}
void SpeechSynthesizer::speechSynthesizerDidPause(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) {
    isSpeaking = false;
}
void SpeechSynthesizer::speechSynthesizerDidFinish(platform::av::SpeechSynthesizer&,
                                                   const platform::av::SpeechUtterance&) {
    isSpeaking = false;
}
void SpeechSynthesizer::speechSynthesizerDidCancel(platform::av::SpeechSynthesizer&,
                                                   const platform::av::SpeechUtterance&) {
    // An utterance that is cut off ends here and not in the finish callback, so both must clear
    // the flag.
    isSpeaking = false;
}

}  // namespace ovrix
