/*
 * Speaks one utterance at a time: speak() queues it, startNext() synthesizes and plays the front
 * one, and the end of its voice posts the outcome and starts the next. A word-boundary stop or
 * pause only shortens the voice and notes in `cut` what its end will mean, while immediate ones
 * drop the voice on the spot. Delegate calls are posted to the main queue in the order things
 * happen. No lock guards the shared state, so it relies on staying on the main thread.
 */
#include "platform/av/SpeechSynthesizer.hpp"

#include <algorithm>
#include <deque>

#include "platform/combine/PassthroughSubject.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace platform::av {

namespace {
enum class Event { start, finish, pause, resume, cancel };

const PassthroughSubject<std::string>& spoken() {
    // One subject for the whole process, created on first use.
    static const PassthroughSubject<std::string> subject;
    return subject;
}
}  // namespace

// Everything lives here, touched on the main thread only; queued closures hold it weakly.
struct SpeechSynthesizer::State : std::enable_shared_from_this<State> {
    SpeechSynthesizer* owner = nullptr;  // null once the synthesizer is gone
    std::shared_ptr<SpeechEngine> engine;
    std::shared_ptr<AudioMixer> mixer;
    std::weak_ptr<SpeechSynthesizerDelegate> delegate;

    std::deque<std::shared_ptr<const SpeechUtterance>> queue;
    std::shared_ptr<const SpeechUtterance> current;
    SynthesizedSpeech speech;
    std::shared_ptr<MixerVoice> voice;
    // While paused there is no voice, and this is the frame to go on from.
    std::size_t voiceOffset = 0;  // frame of `speech` at which `voice` began
    std::uint64_t generation = 0;  // tells a stale end of an earlier voice from the current one
    // What voiceEnded() makes of the end of the voice: none finishes the utterance, stop cancels
    // it, pause keeps it for later.
    enum class Cut { none, stop, pause } cut = Cut::none;
    bool paused = false;

    // The closure keeps the utterance alive after `current` has moved on. The delegate is looked
    // up on delivery, so one set in the meantime gets the event.
    void post(Event event, std::shared_ptr<const SpeechUtterance> utterance) {
        std::weak_ptr<State> weak = weak_from_this();
        DispatchQueue::main().async([weak, event, utterance = std::move(utterance)] {
            auto state = weak.lock();
            if (!state || state->owner == nullptr) return;
            auto delegate = state->delegate.lock();
            if (!delegate) return;
            SpeechSynthesizer& synthesizer = *state->owner;
            switch (event) {
                case Event::start: delegate->speechSynthesizerDidStart(synthesizer, *utterance); break;
                case Event::finish: delegate->speechSynthesizerDidFinish(synthesizer, *utterance); break;
                case Event::pause: delegate->speechSynthesizerDidPause(synthesizer, *utterance); break;
                case Event::resume: delegate->speechSynthesizerDidContinue(synthesizer, *utterance); break;
                case Event::cancel: delegate->speechSynthesizerDidCancel(synthesizer, *utterance); break;
            }
        });
    }

    // Plays `speech` from frame `from` on.
    void playFrom(std::size_t from) {
        const SoundBuffer& audio = *speech.audio;
        const auto channels = static_cast<std::size_t>(audio.channels());
        // Keeps the start of the copy below inside the samples; a start at the very end gives an
        // empty buffer.
        from = std::min(from, audio.frameCount());
        // Frame 0 shares the whole buffer, a later start copies the tail. Samples are interleaved,
        // so frame 100 of stereo audio skips 200 floats.
        auto rest = from == 0 ? speech.audio
                              : std::make_shared<SoundBuffer>(
                                    std::vector<float>(audio.samples().begin() + static_cast<long>(from * channels),
                                                       audio.samples().end()),
                                    audio.channels(), audio.sampleRate());
        voiceOffset = from;
        const std::uint64_t token = ++generation;
        std::weak_ptr<State> weak = weak_from_this();
        voice = mixer->start(std::move(rest), 1.0f, [weak, token] {
            if (auto state = weak.lock()) state->voiceEnded(token);
        });
    }

    void startNext() {
        // An utterance being spoken or paused keeps its place; its end, or a stop, clears
        // `current` first.
        if (current || queue.empty()) return;
        current = queue.front();
        queue.pop_front();
        cut = Cut::none;
        paused = false;
        try {
            speech = engine->synthesize(*current);
        } catch (...) {
            // Running out while synthesizing (memory, descriptors): the utterance is dropped whole.
            current.reset();
            // No event has been posted yet, so the delegate hears nothing of this utterance.
            throw;
        }
        if (!speech.audio) speech.audio = std::make_shared<SoundBuffer>(std::vector<float>{}, 1, 16000);
        post(Event::start, current);
        playFrom(0);
    }

    void voiceEnded(std::uint64_t token) {
        // Immediate pauses and cancels raise `generation`, so the end of the voice they stopped is
        // ignored here.
        if (token != generation || !current) return;
        // Taken before the voice is released. Its position counts from its own start: a voice
        // begun at frame 4000 that played 1000 frames has reached 5000.
        const std::size_t reached = voiceOffset + (voice ? voice->position() : 0);
        voice.reset();
        if (cut == Cut::pause) {
            cut = Cut::none;
            paused = true;
            voiceOffset = reached;
            post(Event::pause, current);
            return;
        }
        // Posted before startNext(), so the delegate hears of this end before the next start.
        post(cut == Cut::stop ? Event::cancel : Event::finish, current);
        current.reset();
        startNext();
    }

    // The frame, in the current voice, where the word under way ends: the next word's start, or the end.
    std::size_t nextWordBoundary() const {
        const std::size_t at = voiceOffset + voice->position();
        // Finds the first start strictly after `at`, which needs ascending word starts. With
        // starts 0, 4000 and 9000, a voice begun at 4000 and now at position 1000 gives 9000 -
        // 4000 = 5000.
        auto next = std::upper_bound(speech.wordStarts.begin(), speech.wordStarts.end(), at);
        const std::size_t boundary = next != speech.wordStarts.end() ? *next : speech.audio->frameCount();
        return boundary - voiceOffset;
    }

    // Needs a current utterance, as the cancel event carries it.
    void cancelNow() {
        ++generation;  // an end already on its way belongs to the old voice
        if (voice) voice->stop();
        voice.reset();
        post(Event::cancel, current);
        current.reset();
    }
};

SpeechSynthesizer::SpeechSynthesizer(std::shared_ptr<SpeechEngine> engine, std::shared_ptr<AudioMixer> mixer)
    : state_(std::make_shared<State>()) {
    state_->owner = this;
    // The engine is taken once: a later SpeechEngine::setShared() does not reach this synthesizer.
    state_->engine = engine ? std::move(engine) : SpeechEngine::shared();
    state_->mixer = mixer ? std::move(mixer) : AudioMixer::shared();
}

SpeechSynthesizer::~SpeechSynthesizer() {
    // Closures already queued may still lock the state; without an owner they deliver nothing, and
    // the raised generation makes them ignore the end of the voice.
    state_->owner = nullptr;
    state_->queue.clear();
    ++state_->generation;
    if (state_->voice) state_->voice->stop();
}

void SpeechSynthesizer::setDelegate(std::weak_ptr<SpeechSynthesizerDelegate> delegate) {
    state_->delegate = std::move(delegate);
}

void SpeechSynthesizer::speak(std::shared_ptr<const SpeechUtterance> utterance) {
    if (!utterance) return;
    // An empty text is queued like the others but not published.
    if (!utterance->speechString.empty()) spoken().send(utterance->speechString);
    state_->queue.push_back(std::move(utterance));
    state_->startNext();
}

bool SpeechSynthesizer::stopSpeaking(SpeechBoundary boundary) {
    State& s = *state_;
    if (!s.current) return false;
    s.queue.clear();
    // With no voice playing, no end would come to complete a stop at a word boundary, so the
    // utterance is cancelled at once.
    if (boundary == SpeechBoundary::immediate || s.paused || !s.voice) {
        s.cancelNow();
        s.startNext();
        return true;
    }
    // Set before endAt(), so that the end finds it. It also overrides a word pause still under
    // way.
    s.cut = State::Cut::stop;
    s.voice->endAt(s.nextWordBoundary());
    return true;
}

bool SpeechSynthesizer::pauseSpeaking(SpeechBoundary boundary) {
    State& s = *state_;
    // A cut under way is left alone: a pause here would turn a pending stop into a pause.
    if (!s.current || s.paused || !s.voice || s.cut != State::Cut::none) return false;
    if (boundary == SpeechBoundary::word) {
        s.cut = State::Cut::pause;
        s.voice->endAt(s.nextWordBoundary());
        return true;
    }
    // Raised first, so the end of the stopped voice is not taken for the end of the utterance. The
    // position must be read before the voice goes: one begun at 4000 and stopped after 1500 frames
    // resumes at 5500.
    ++s.generation;
    s.voiceOffset += s.voice->position();
    s.voice->stop();
    s.voice.reset();
    s.paused = true;
    s.post(Event::pause, s.current);
    return true;
}

bool SpeechSynthesizer::continueSpeaking() {
    State& s = *state_;
    // A pause still waiting for its word boundary is not yet a pause, so it cannot be continued.
    if (!s.current || !s.paused) return false;
    s.paused = false;
    s.post(Event::resume, s.current);
    s.playFrom(s.voiceOffset);
    return true;
}

// Stays true after a stop at a word boundary until the voice has ended.
bool SpeechSynthesizer::isSpeaking() const { return state_->current != nullptr; }

bool SpeechSynthesizer::isPaused() const { return state_->paused; }

AnyPublisher<std::string> SpeechSynthesizer::pub_spoken() { return spoken(); }

}  // namespace platform::av
