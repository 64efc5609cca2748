#pragma once

#include <memory>

#include "platform/av/AudioMixer.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/av/SpeechEngine.hpp"
#include "platform/av/SpeechUtterance.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::av {

class SpeechSynthesizer;

// Told, on the main queue and in the order things happened, what became of each utterance.
class SpeechSynthesizerDelegate {
public:
    virtual ~SpeechSynthesizerDelegate() = default;
    virtual void speechSynthesizerDidStart(SpeechSynthesizer&, const SpeechUtterance&) {}
    virtual void speechSynthesizerDidFinish(SpeechSynthesizer&, const SpeechUtterance&) {}
    virtual void speechSynthesizerDidPause(SpeechSynthesizer&, const SpeechUtterance&) {}
    virtual void speechSynthesizerDidContinue(SpeechSynthesizer&, const SpeechUtterance&) {}
    virtual void speechSynthesizerDidCancel(SpeechSynthesizer&, const SpeechUtterance&) {}
};

enum class SpeechBoundary { immediate, word };

// Speaks utterances one after another, in the order given, through the audio mixer. Used from the main
// thread. An utterance with no text still starts and finishes. Destroying the synthesizer stops its
// speech at once and delivers nothing more.
class SpeechSynthesizer {
public:
    explicit SpeechSynthesizer(std::shared_ptr<SpeechEngine> engine = nullptr,
                               std::shared_ptr<AudioMixer> mixer = nullptr);
    ~SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer&) = delete;
    SpeechSynthesizer& operator=(const SpeechSynthesizer&) = delete;

    void setDelegate(std::weak_ptr<SpeechSynthesizerDelegate> delegate);
    // Whether speech takes part in the application's audio session; kept, with no effect on Linux
    // where speech always mixes with the other sounds.
    bool usesApplicationAudioSession() const { return usesApplicationAudioSession_; }
    void setUsesApplicationAudioSession(bool value) { usesApplicationAudioSession_ = value; }

    // Queues the utterance behind those already queued.
    void speak(std::shared_ptr<const SpeechUtterance> utterance);
    // Ends the utterance being spoken (at once, or at the end of its current word) and drops the queued
    // ones. Returns false when nothing was being spoken.
    bool stopSpeaking(SpeechBoundary boundary);
    bool pauseSpeaking(SpeechBoundary boundary);
    bool continueSpeaking();

    // True from an utterance's start until the queue has run out (also while paused).
    bool isSpeaking() const;
    bool isPaused() const;

    // The text of every utterance given to any synthesizer of the process, on the main thread, as it
    // is given (before a voice still speaking reaches it): the prompts an app gives the person in front
    // of the phone, told to whoever listens outside the app (the simulated person follows them; a host
    // may print them). An app shows a prompt as it asks for it to be said, so a person acts on it then.
    OVRIX_API static platform::AnyPublisher<std::string> pub_spoken();

    struct State;

private:
    std::shared_ptr<State> state_;
    bool usesApplicationAudioSession_ = true;
};

}  // namespace platform::av
