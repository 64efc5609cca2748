/*
 * Checks spoken prompts at two levels: the espeak-ng engine that turns text into samples, and the
 * synthesizer that queues utterances, plays them through a silent mixer and reports to a delegate.
 * The engine tests call the engine directly, two of them in a child process because they disturb
 * how espeak-ng starts. The synthesizer tests run on virtual time: a fixture ties clock, mixer and
 * callback log together, the test speaks and advances the clock, then compares the logged events
 * and their times. Close timings use the recording engine, while real speech is held only to loose
 * bounds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/av/EspeakSpeechEngine.hpp"
#include "platform/av/SpeechSynthesizer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "tests/support/OpenDescriptors.hpp"
#include "tests/support/memory/MallocFails.hpp"

using namespace platform::av;

namespace {

// Writes each callback as "event:text@seconds".
struct CallbackLog : SpeechSynthesizerDelegate {
    // Borrowed from the fixture by makeSynthesizer. While it is null, add records every time as 0.
    const platform::ManualClock* clock = nullptr;
    std::vector<std::string> events;
    // Runs parallel to events: add pushes to both, so times[i] is the virtual time of events[i].
    std::vector<double> times;

    void add(const char* event, const SpeechUtterance& u) {
        events.push_back(std::string(event) + ":" + u.speechString);
        times.push_back(clock ? clock->elapsed() : 0);
    }
    void speechSynthesizerDidStart(SpeechSynthesizer&, const SpeechUtterance& u) override { add("start", u); }
    void speechSynthesizerDidFinish(SpeechSynthesizer&, const SpeechUtterance& u) override { add("finish", u); }
    void speechSynthesizerDidPause(SpeechSynthesizer&, const SpeechUtterance& u) override { add("pause", u); }
    void speechSynthesizerDidContinue(SpeechSynthesizer&, const SpeechUtterance& u) override { add("continue", u); }
    void speechSynthesizerDidCancel(SpeechSynthesizer&, const SpeechUtterance& u) override { add("cancel", u); }
};

std::shared_ptr<const SpeechUtterance> utterance(std::string text) {
    return std::make_shared<const SpeechUtterance>(std::move(text));
}

// Shared wiring for the synthesizer tests. The clock is not handed to the synthesizer, yet
// advancing it is what moves speech along and delivers the callbacks, so nothing happens in a test
// until it advances the clock.
class SpeechTests : public ::testing::Test {
protected:
    platform::ManualClock clock;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::makeSilent();
    std::shared_ptr<CallbackLog> log = std::make_shared<CallbackLog>();

    // The log gets its clock before it becomes the delegate, so the first callback already carries
    // a real virtual time. The fixture keeps its own reference to the log, which lets a test read
    // it after the synthesizer is gone.
    std::unique_ptr<SpeechSynthesizer> makeSynthesizer(std::shared_ptr<SpeechEngine> engine) {
        log->clock = &clock;
        auto synthesizer = std::make_unique<SpeechSynthesizer>(std::move(engine), mixer);
        synthesizer->setDelegate(log);
        return synthesizer;
    }

    // Lets virtual time run until everything queued has been spoken (at most a minute).
    void speakOut(const SpeechSynthesizer& synthesizer) {
        // The 10 ms step explains the tolerances of 0.011 s below: an event is seen up to one step
        // late. The loop ends when isSpeaking turns false, and the final run delivers callbacks
        // still waiting then. A paused synthesizer still counts as speaking, so continue it first
        // or the loop uses up its full 60 s.
        for (int i = 0; i < 6000 && synthesizer.isSpeaking(); ++i) clock.advance(0.01);
        clock.runUntilIdle();
    }
};

// With 0.25 s of speech per word, as the recording engine makes it.
class RecordedSpeechTests : public SpeechTests {
protected:
    // Must stay declared above synthesizer, because members are initialized in order of
    // declaration and makeSynthesizer is given this pointer.
    std::shared_ptr<RecordingSpeechEngine> engine = std::make_shared<RecordingSpeechEngine>();
    std::unique_ptr<SpeechSynthesizer> synthesizer = makeSynthesizer(engine);
};

}  // namespace

TEST(EspeakSpeechEngineTests, WritesSamplesThatGrowWithTheText) {
    EspeakSpeechEngine engine;
    // Starting from 0 makes the first comparison demand some audio at all; after that each longer
    // text must give more frames than the one before.
    std::size_t previous = 0;
    for (const char* text : {"Hello.", "Hello, move back.", "Hello, move back a little so your whole body shows."}) {
        SCOPED_TRACE(text);
        auto speech = engine.synthesize(SpeechUtterance(text));
        ASSERT_TRUE(speech.audio);
        EXPECT_GT(speech.audio->frameCount(), previous);
        previous = speech.audio->frameCount();
        float loudest = 0;
        for (float s : speech.audio->samples()) loudest = std::max(loudest, std::abs(s));
        EXPECT_GT(loudest, 0.05f);  // real speech, not silence
        EXPECT_TRUE(std::is_sorted(speech.wordStarts.begin(), speech.wordStarts.end()));
    }
    auto speech = engine.synthesize(SpeechUtterance("one two three four"));
    EXPECT_EQ(speech.wordStarts.size(), 4u);
    // Empty text still yields an audio object, only one without frames, so callers may read its
    // length without a null check.
    EXPECT_EQ(engine.synthesize(SpeechUtterance("")).audio->frameCount(), 0u);
}

TEST(EspeakSpeechEngineTests, ListsVoicesInThePlatformLanguageForm) {
    EspeakSpeechEngine engine;
    auto voices = engine.voices();
    auto american = std::find_if(voices.begin(), voices.end(), [](const auto& v) { return v.language == "en-US"; });
    ASSERT_NE(american, voices.end());
    EXPECT_FALSE(american->name.empty());
    EXPECT_EQ(american->quality, SpeechSynthesisVoiceQuality::defaultQuality);
}

// espeak-ng answers a voice or dictionary it could not open for want of descriptors with success,
// and its synthesis then crashes: the engine says running out instead, and speaks again once
// descriptors are back.
TEST(EspeakSpeechEngineTests, NoDescriptorLeftIsRunningOutNeverACrash) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    // Built while descriptors are still to be had, so that the shortage strikes in synthesize and
    // not in the engine's start. The same engine is then used again after the scope has given the
    // descriptors back.
    EspeakSpeechEngine engine;
    {
        ovrix::testing::DescriptorsRunOut runOut;
        ovrix::testing::expectRunningOutOfDescriptors([&] { (void)engine.synthesize(SpeechUtterance("Hello, move back.")); });
    }
    const auto speech = engine.synthesize(SpeechUtterance("Hello, move back."));
    ASSERT_TRUE(speech.audio);
    EXPECT_GT(speech.audio->frameCount(), 0u);
}

// Memory espeak-ng could not have is running out, whatever espeak-ng answers: the status of its
// start (ENOMEM, which once read "data not found", kept silent for good) and the voices it lists
// (once a list short of a voice, kept). Memory back, the next call does what that one could not.
TEST(EspeakSpeechEngineTests, RunningOutIsRunningOutAndTheNextCallSucceeds) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    // The threadsafe style runs the test binary afresh for the child and does not just fork, so
    // the child does not inherit an espeak-ng that an earlier test already started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own: espeak-ng starts once a process.
    const auto runOut = [] {
        using ovrix::testing::MallocFails;
        // Turns the way a call ended into a word for the report. bad_alloc is caught ahead of
        // std::exception, its base, since otherwise running out would show up under the library's
        // own text.
        auto outcome = [](const std::function<void()>& call) -> std::string {
            try {
                call();
                return "done";
            } catch (const std::bad_alloc&) {
                return "out of memory";
            } catch (const std::exception& error) {
                return error.what();
            }
        };
        std::string started, listed;
        {
            // The first request of 32 KiB or more: the first of espeak-ng's phoneme tables.
            const auto outOfMemory = MallocFails::atRequest(1, 32 << 10);
            started = outcome([] { EspeakSpeechEngine engine; });
        }
        // A second start in the same process, now with memory: it only works if the failed start
        // above was not remembered. The next block does the same to the voice list, failing its
        // first request and then asking again.
        EspeakSpeechEngine engine;
        {
            const auto outOfMemory = MallocFails::atRequest(1);
            listed = outcome([&engine] { (void)engine.voices(); });
        }
        const auto voices = engine.voices();
        const bool american = std::any_of(voices.begin(), voices.end(), [](const auto& v) { return v.language == "en-US"; });
        const auto speech = engine.synthesize(SpeechUtterance("Hello, move back."));
        // The child exits with 0 whatever happened, so this line on stderr is what decides the
        // test: EXPECT_EXIT matches it against the expected outcomes.
        std::fprintf(stderr, "start: %s, voices: %s, then %s\n", started.c_str(), listed.c_str(),
                     american && speech.audio->frameCount() > 0 ? "spoken" : "silent");
        std::exit(0);
    };
    EXPECT_EXIT(runOut(), ::testing::ExitedWithCode(0), "start: out of memory, voices: out of memory, then spoken");
}

// Data that is really not there is no running out: the shared engine says so and stays silent.
TEST(EspeakSpeechEngineTests, MissingDataLeavesThePromptsSilentSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child, so the changed environment does not leak into other tests. The exit codes
    // tell the failures apart: 2 means no temporary folder could be made, 3 means some sample was
    // not zero.
    const auto startWithoutData = [] {
        char folder[] = "/tmp/ovrix-no-espeak-data-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::exit(2);
        ::setenv("ESPEAK_DATA_PATH", folder, 1);
        // Goes through the shared engine, since that is the one that swallows the failed start,
        // writes the reason and still returns audio that can be read.
        const auto speech = SpeechEngine::shared()->synthesize(SpeechUtterance("Hello."));
        ::rmdir(folder);
        float loudest = 0;
        for (float sample : speech.audio->samples()) loudest = std::max(loudest, std::abs(sample));
        std::exit(loudest == 0 ? 0 : 3);
    };
    EXPECT_EXIT(startWithoutData(), ::testing::ExitedWithCode(0),
                "speech: The speech engine could not start: espeak-ng data not found; prompts stay silent");
}

TEST(EspeakSpeechEngineTests, LanguageCodesAndRates) {
    // The case of a subtag follows its kind: a two-letter region becomes upper case (us to US), a
    // four-letter script gets a capital (latn to Latn), while digits and what follows the x stay
    // as they are.
    EXPECT_EQ(EspeakSpeechEngine::platformLanguageCode("en-us"), "en-US");
    EXPECT_EQ(EspeakSpeechEngine::platformLanguageCode("en-gb-x-rp"), "en-GB-x-rp");
    EXPECT_EQ(EspeakSpeechEngine::platformLanguageCode("cmn-latn-pinyin"), "cmn-Latn-pinyin");
    EXPECT_EQ(EspeakSpeechEngine::platformLanguageCode("es-419"), "es-419");
    EXPECT_EQ(EspeakSpeechEngine::platformLanguageCode("de"), "de");
    // Three points of the rate mapping: the default rate gives 175 words a minute, 0 still gives
    // 80 and not silence, and 7 gives 270.
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(speechUtteranceDefaultSpeechRate), 175);
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(0.0f), 80);
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(7.0f), 270);
}

TEST_F(SpeechTests, ThreeRealPromptsAreSpokenInOrderWithStartAndFinish) {
    auto synthesizer = makeSynthesizer(std::make_shared<EspeakSpeechEngine>());
    synthesizer->speak(utterance("Stand up straight."));
    synthesizer->speak(utterance("Three"));
    synthesizer->speak(utterance("Two"));
    EXPECT_TRUE(synthesizer->isSpeaking());
    speakOut(*synthesizer);
    EXPECT_EQ(log->events, (std::vector<std::string>{"start:Stand up straight.", "finish:Stand up straight.",
                                                     "start:Three", "finish:Three", "start:Two", "finish:Two"}));
    EXPECT_GT(log->times[1], 0.3);  // the sentence took real time to say
}

TEST_F(SpeechTests, RealSpeechStopsAtAWordBoundaryAndDropsTheQueue) {
    auto engine = std::make_shared<EspeakSpeechEngine>();
    // The full length is measured from the same engine, so the bounds below hold for whatever
    // length the voice gives this sentence.
    const double full = engine->synthesize(SpeechUtterance("Please move back a little so that your whole body is "
                                                           "visible"))
                            .audio->duration();
    auto synthesizer = makeSynthesizer(engine);
    synthesizer->speak(utterance("Please move back a little so that your whole body is visible"));
    synthesizer->speak(utterance("Dropped"));
    clock.advance(0.6);
    EXPECT_TRUE(synthesizer->stopSpeaking(SpeechBoundary::word));
    EXPECT_TRUE(synthesizer->isSpeaking());  // until the word ends
    // Queued after the stop but before the word has ended. The stop drops only what was waiting
    // when it was called, so "Dropped" is never heard of and "Next" starts after the cancel.
    synthesizer->speak(utterance("Next"));
    speakOut(*synthesizer);

    ASSERT_EQ(log->events.size(), 4u);
    EXPECT_EQ(log->events[1], "cancel:Please move back a little so that your whole body is visible");
    EXPECT_EQ(log->events[2], "start:Next");
    EXPECT_EQ(log->events[3], "finish:Next");
    // The cancel must come later than the stop at 0.6 s, since the word is finished first, yet at
    // least 0.2 s before the sentence would have ended by itself.
    EXPECT_GT(log->times[1], 0.6);
    EXPECT_LT(log->times[1], full - 0.2);
}

TEST_F(RecordedSpeechTests, StopAtWordBoundaryEndsWhenTheCurrentWordEnds) {
    synthesizer->speak(utterance("one two three four"));
    synthesizer->speak(utterance("queued"));
    clock.advance(0.3);  // inside "two"
    synthesizer->stopSpeaking(SpeechBoundary::word);
    speakOut(*synthesizer);
    EXPECT_EQ(log->events, (std::vector<std::string>{"start:one two three four", "cancel:one two three four"}));
    // Words last 0.25 s, so "two" runs from 0.25 to 0.5 s. The stop at 0.3 s therefore takes
    // effect at 0.5 s.
    EXPECT_NEAR(log->times[1], 0.5, 0.011);
    EXPECT_EQ(engine->spokenTexts(), std::vector<std::string>{"one two three four"});
}

TEST_F(RecordedSpeechTests, StopImmediatelyCancelsAtOnce) {
    synthesizer->speak(utterance("one two three"));
    synthesizer->speak(utterance("queued"));
    clock.advance(0.1);
    EXPECT_TRUE(synthesizer->stopSpeaking(SpeechBoundary::immediate));
    EXPECT_FALSE(synthesizer->isSpeaking());
    clock.runUntilIdle();
    EXPECT_EQ(log->events, (std::vector<std::string>{"start:one two three", "cancel:one two three"}));
    // The tolerance is tiny because no clock step is involved: the cancel carries the time of the
    // stop call itself.
    EXPECT_NEAR(log->times[1], 0.1, 1e-9);
    EXPECT_FALSE(synthesizer->stopSpeaking(SpeechBoundary::word));  // nothing left to stop
}

TEST_F(RecordedSpeechTests, EmptyTextStillStartsAndFinishes) {
    synthesizer->speak(utterance(""));
    speakOut(*synthesizer);
    EXPECT_EQ(log->events, (std::vector<std::string>{"start:", "finish:"}));
}

TEST_F(RecordedSpeechTests, PauseAtAWordBoundaryThenContinue) {
    synthesizer->speak(utterance("one two three four"));  // 1 s
    clock.advance(0.1);
    EXPECT_TRUE(synthesizer->pauseSpeaking(SpeechBoundary::word));
    // Brings the clock to 0.6 s, well past the end of "one" at 0.25 s, where the pause takes hold.
    clock.advance(0.5);
    EXPECT_TRUE(synthesizer->isPaused());
    EXPECT_TRUE(synthesizer->isSpeaking());
    EXPECT_TRUE(synthesizer->continueSpeaking());
    speakOut(*synthesizer);
    EXPECT_EQ(log->events,
              (std::vector<std::string>{"start:one two three four", "pause:one two three four",
                                        "continue:one two three four", "finish:one two three four"}));
    EXPECT_NEAR(log->times[1], 0.25, 0.011);
    // Paused at 0.25 s with three words left, resumed at 0.6 s: 0.6 + 3 × 0.25 = 1.35 s. If the
    // pause lost or repeated a word, this would be off by 0.25 s.
    EXPECT_NEAR(log->times[3], 0.6 + 0.75, 0.021);  // the rest of the words after the pause
}

TEST_F(RecordedSpeechTests, RecordsWhatWasSpokenAndWhen) {
    SpeechUtterance first("first words");
    first.rate = 0.7f;
    synthesizer->speak(std::make_shared<const SpeechUtterance>(first));
    synthesizer->speak(utterance("second"));
    speakOut(*synthesizer);
    auto spoken = engine->spoken();
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0].text, "first words");
    EXPECT_EQ(spoken[0].rate, 0.7f);
    EXPECT_EQ(spoken[1].text, "second");
    // Two words take 0.5 s even at rate 0.7: the recording engine notes the rate but does not let
    // it change the length.
    EXPECT_NEAR(platform::secondsOf(spoken[1].time - spoken[0].time), 0.5, 0.011);
}

TEST_F(RecordedSpeechTests, DestroyingStopsAtOnceAndDeliversNothingMore) {
    synthesizer->speak(utterance("one two three"));
    // The clock has not moved since speak, so even the start callback is still outstanding.
    // Destruction must free the mixer voice at once and keep that callback from arriving when time
    // goes on.
    synthesizer.reset();
    EXPECT_EQ(mixer->activeVoiceCount(), 0u);
    clock.advance(1.0);
    EXPECT_TRUE(log->events.empty());
}
