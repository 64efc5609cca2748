#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Shared/OvrixBundle.hpp"
#include "platform/av/SpeechSynthesisVoice.hpp"
#include "platform/av/SpeechSynthesizer.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/ui/LocalizedStringKey.hpp"

namespace ovrix {

// The framework's voice: speaks prompts from localization keys or plain text, one after another in the
// order given (a new prompt never interrupts; callers that want it at once call stop() first), through
// the process-wide speech engine and audio mixer. Used on the main thread; made with make(). Nothing
// is spoken in design-time preview mode (platform::DesignTimePreview).
class SpeechSynthesizer : public platform::ObservableObject,
                          public platform::av::SpeechSynthesizerDelegate,
                          public std::enable_shared_from_this<SpeechSynthesizer> {
public:
    static std::shared_ptr<SpeechSynthesizer> make();
    // Cuts off any speech at once.
    ~SpeechSynthesizer() override;

    // True from an utterance's start (or resumption) to its finish, pause or cancellation; changes on
    // the main queue, once per event of the platform's synthesizer, repeats included.
    platform::Published<bool> isSpeaking{*this, false};
    // When false, nothing new is spoken; what is already speaking or queued goes on.
    platform::Published<bool> isEnabled{*this, true};
    platform::AnyPublisher<bool> pub_isSpeaking() const { return isSpeaking.publisher(); }
    platform::AnyPublisher<bool> pub_isEnabled() const { return isEnabled.publisher(); }

    // Speaks the text of `key` in the language of `locale`, with a voice of the language the text came in.
    void speak(const platform::LocalizedStringKey& key, const platform::Locale& locale = ovrixLocale());
    // Speaks `text` unchanged (the countdown numbers), with a voice of the framework's language.
    void speakText(const std::string& text);
    // Ends the utterance under way at the end of its current word and drops the queued ones.
    void stop();

    // The voice for a language (a bare code such as "de"), chosen afresh from the installed voices:
    // one of that language, else an "en-US" one, else the first installed voice, else none. Among a
    // language's voices premium quality comes first, then enhanced; an English voice named with
    // "Samantha" comes before other default-quality English voices.
    static std::optional<platform::av::SpeechSynthesisVoice> defaultVoice(std::string_view language = "en");

    void speechSynthesizerDidStart(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) override;
    void speechSynthesizerDidContinue(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) override;
    void speechSynthesizerDidPause(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) override;
    void speechSynthesizerDidFinish(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) override;
    void speechSynthesizerDidCancel(platform::av::SpeechSynthesizer&, const platform::av::SpeechUtterance&) override;

private:
    SpeechSynthesizer();
    bool mayQueue() const;
    void queue(const std::string& text, std::string_view language);

    std::unique_ptr<platform::av::SpeechSynthesizer> synthesizer_;
};

}  // namespace ovrix
