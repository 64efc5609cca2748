/*
 * Tests how prompts are queued, stopped, disabled and given a voice, without real sound or real
 * time. The synthesizer speaks through a recording engine and a silent mixer, both installed as
 * the process-wide ones, while a manual clock moves the speech along. The tests compare what the
 * engine recorded, and when, with the values of the speaking flag, which reach the fixture over
 * the main queue. So a test has to advance the clock, usually through speakOut(), before it looks
 * at either.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AudioMixer.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

namespace {

using platform::av::SpeechSynthesisVoice;
using Quality = platform::av::SpeechSynthesisVoiceQuality;

// The name comes last here, unlike in the struct, so that most cases can leave it out.
SpeechSynthesisVoice voice(const char* id, const char* language, Quality quality = Quality::defaultQuality,
                           const char* name = "Voice") {
    return {id, name, language, quality};
}

// Splits at white space; the expected times allow 0.25 s for each word counted.
std::size_t wordCount(const std::string& text) {
    std::istringstream words(text);
    return static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(words), {}));
}

// Members are initialized in the order they are declared, and that order matters: the synthesizer
// needs the engine and mixer above it, and the subscription comes last so that it goes first,
// before the vectors its closure writes to.
class SpeechSynthesizerTests : public ::testing::Test {
protected:
    SpeechSynthesizerTests() {
        ::unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
        // The current value is delivered on subscribing, so in each test `flags` begins with a
        // false that no speech caused.
        speaking = synthesizer->pub_isSpeaking().sink([this](bool value) {
            EXPECT_TRUE(platform::isMainThread());
            flags.push_back(value);
            flagTimes.push_back(clock.elapsed());
        });
    }
    ~SpeechSynthesizerTests() override { ::unsetenv("OVRIX_DESIGN_TIME_PREVIEW"); }

    // Lets virtual time run until everything queued has been spoken.
    void speakOut() {
        // At most 60 s of virtual time, so speech that never ends fails the test instead of
        // hanging it. The steps of 0.01 s keep recorded times within the 0.02 s the tests allow.
        for (int i = 0; i < 6000 && mixer->activeVoiceCount() > 0; ++i) clock.advance(0.01);
        // The last change of the flag may still be waiting on the main queue when the voice is
        // gone.
        clock.runUntilIdle();
    }
    // When each utterance began, in seconds from the first.
    std::vector<double> startTimes() const {
        std::vector<double> times;
        const auto spoken = engine->spoken();
        // front() is reached only inside the loop, so nothing spoken gives an empty list.
        for (const auto& s : spoken) times.push_back(std::chrono::duration<double>(s.time - spoken.front().time).count());
        return times;
    }

    platform::ManualClock clock;
    std::shared_ptr<platform::av::RecordingSpeechEngine> engine = std::make_shared<platform::av::RecordingSpeechEngine>(
        std::vector<SpeechSynthesisVoice>{voice("de", "de-DE"), voice("us", "en-US")});
    std::shared_ptr<platform::av::AudioMixer> mixer = platform::av::AudioMixer::makeSilent();
    // Speaks through the process-wide engine and mixer, so those are the test's own.
    std::shared_ptr<ovrix::SpeechSynthesizer> synthesizer = [this] {
        // Both are set before make(), so that the synthesizer finds no other engine or mixer.
        platform::av::SpeechEngine::setShared(engine);
        platform::av::AudioMixer::setShared(mixer);
        return ovrix::SpeechSynthesizer::make();
    }();
    std::vector<bool> flags;
    std::vector<double> flagTimes;
    platform::AnyCancellable speaking;
};

}  // namespace

TEST_F(SpeechSynthesizerTests, PromptsQueueBehindOneAnotherAndTheFlagFollowsEach) {
    synthesizer->speak("Recording.Ready");
    synthesizer->speakText("9");
    synthesizer->speak("Recording.Finished");
    EXPECT_EQ(flags, std::vector<bool>{false});  // changes arrive on the main queue, not in the caller's turn

    speakOut();
    const std::vector<std::string> expected{ovrix::stringValue("Recording.Ready"), "9",
                                            ovrix::stringValue("Recording.Finished")};
    EXPECT_EQ(engine->spokenTexts(), expected);
    // The initial false, then a true and a false for each of the three prompts: the flag drops
    // between prompts even though the next follows at once.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, true, false, true, false}));
    // Nothing interrupts: each starts when the one before has been spoken in full (0.25 s a word).
    const auto times = startTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1], 0.25 * wordCount(expected[0]), 0.02);
    // The "9" in between is the one extra word.
    EXPECT_NEAR(times[2], 0.25 * (wordCount(expected[0]) + 1), 0.02);
    for (const auto& spoken : engine->spoken()) {
        EXPECT_EQ(spoken.voice, voice("us", "en-US"));
        EXPECT_EQ(spoken.rate, platform::av::speechUtteranceDefaultSpeechRate);
    }
}

TEST_F(SpeechSynthesizerTests, StopEndsTheWordUnderWayAndDropsWhatWasQueued) {
    synthesizer->speakText("one two three four");
    synthesizer->speakText("five six");
    // Words last 0.25 s, so the second runs from 0.25 to 0.5 s.
    clock.advance(0.3);  // inside the second word
    synthesizer->stop();
    // Asked for after the stop, so it is not dropped with "five six"; it waits only for the word
    // under way.
    synthesizer->speakText("seven");
    speakOut();

    EXPECT_EQ(engine->spokenTexts(), (std::vector<std::string>{"one two three four", "seven"}));
    EXPECT_NEAR(startTimes()[1], 0.5, 0.02);  // the end of the second word
    // Two utterances give two pairs after the initial false; the dropped one never raised the
    // flag.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(SpeechSynthesizerTests, SpeaksOnlyWhenEnabledAndOutsideDesignTimePreviews) {
    struct Case {
        bool enabled;
        const char* previewVariable;  // nullptr: unset
        bool speaks;
    };
    // Only the value "1" counts as a preview; "0", "true" and an empty value leave speech on.
    const Case cases[] = {
        {false, nullptr, false}, {true, "1", false}, {true, "0", true},
        {true, "true", true},    {true, "", true},   {true, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enabled ? "enabled" : "disabled") + ", preview " +
                     (c.previewVariable ? std::string("\"") + c.previewVariable + "\"" : "unset"));
        if (c.previewVariable) ::setenv("OVRIX_DESIGN_TIME_PREVIEW", c.previewVariable, 1);
        else ::unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
        // The same synthesizer serves all the cases, so both the variable and this switch must
        // take effect after it was made.
        synthesizer->isEnabled = c.enabled;
        // The engine's record grows from case to case, so only the difference belongs to this one.
        const auto before = engine->spoken().size();
        flags.clear();

        synthesizer->speak("Recording.Ready");
        synthesizer->speakText("9");
        speakOut();
        EXPECT_EQ(engine->spoken().size() - before, c.speaks ? 2u : 0u);
        // A refused prompt must not touch the flag at all, not even to repeat false.
        EXPECT_EQ(flags.empty(), !c.speaks);
    }
}

TEST_F(SpeechSynthesizerTests, DisablingLetsQueuedSpeechEndButCloseCutsItAtTheNextWord) {
    synthesizer->speakText("one two");
    synthesizer->speakText("three");
    synthesizer->isEnabled = false;
    synthesizer->speakText("not spoken");
    speakOut();
    // "three" was queued before speech was disabled, so it is still heard; only the later prompt
    // is refused.
    EXPECT_EQ(engine->spokenTexts(), (std::vector<std::string>{"one two", "three"}));

    // Closing: speech is disabled first, then stopped, so a prompt that comes in between is not spoken.
    synthesizer->isEnabled = true;
    synthesizer->speakText("four five six");
    const double begun = clock.elapsed();
    clock.advance(0.1);
    // The true for this utterance has arrived by now, so just the false of its end is left to
    // come.
    flags.clear();
    synthesizer->isEnabled = false;
    synthesizer->stop();
    synthesizer->speak("Recording.Finished");
    speakOut();
    EXPECT_EQ(engine->spokenTexts(), (std::vector<std::string>{"one two", "three", "four five six"}));
    EXPECT_EQ(flags, std::vector<bool>{false});
    // Stopped at 0.1 s, inside "four", which ends at 0.25 s. The times were not cleared with the
    // flags, so only the last one is read.
    EXPECT_NEAR(flagTimes.back() - begun, 0.25, 0.02);  // cut at the end of its first word
}

TEST_F(SpeechSynthesizerTests, EmptyPromptsAreNeverQueued) {
    // This failure is expected to have an empty spoken text, so it takes the same way out as the
    // empty string below.
    synthesizer->speak(ovrix::localizedVoice(ovrix::DetectionFeedback::failed(ovrix::DetectionFailure::tooFar)));
    synthesizer->speakText("");
    speakOut();
    EXPECT_TRUE(engine->spoken().empty());
    EXPECT_EQ(flags, std::vector<bool>{false});
}

TEST_F(SpeechSynthesizerTests, VoiceOfTheTextsLanguageElseEnglishElseAny) {
    struct Case {
        const char* title;
        std::vector<SpeechSynthesisVoice> installed;
        const char* language;
        std::optional<std::string> chosen;  // identifier
    };
    // Within a language the order is premium, enhanced, the named voice, then the first installed.
    // With "en-us", "en_US" and "de" none is exactly en-US, so the first of the list, "lower", is
    // taken; for "fr" with da-DK and en-GB it is "dk" for the same reason.
    const Case cases[] = {
        {"premium before enhanced",
         {voice("a", "en-US"), voice("e", "en-US", Quality::enhanced), voice("p", "en-US", Quality::premium)},
         "en", "p"},
        {"enhanced before the named voice",
         {voice("s", "en-US", Quality::defaultQuality, "Samantha"), voice("e", "en-US", Quality::enhanced)}, "en", "e"},
        {"the named voice before the first",
         {voice("a", "en-US"), voice("s", "en-US", Quality::defaultQuality, "Samantha (compact)")}, "en", "s"},
        {"the first English voice", {voice("gb", "en-GB"), voice("a", "en-US"), voice("b", "en-US")}, "en", "a"},
        {"only exactly en-US is English", {voice("lower", "en-us"), voice("under", "en_US"), voice("de", "de")}, "en",
         "lower"},
        {"no voice at all", {}, "en", std::nullopt},
        {"the text's language first",
         {voice("us", "en-US"), voice("de", "de-DE"), voice("dp", "de-DE", Quality::premium)}, "de", "dp"},
        {"a bare language code", {voice("us", "en-US"), voice("de", "de")}, "de", "de"},
        {"no voice of the language: English", {voice("dk", "da-DK"), voice("us", "en-US")}, "de", "us"},
        {"no English either: the first", {voice("dk", "da-DK"), voice("gb", "en-GB")}, "fr", "dk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // defaultVoice() is static and picks from the shared engine, which the fixture has made
        // this one.
        engine->setVoices(c.installed);
        const auto chosen = ovrix::SpeechSynthesizer::defaultVoice(c.language);
        EXPECT_EQ(chosen ? std::optional(chosen->identifier) : std::nullopt, c.chosen);
    }
}

TEST_F(SpeechSynthesizerTests, PromptOfAnotherLocaleIsSpokenInTheLanguageItWasFoundIn) {
    // The shipped bundle has no German folder, so the German locale's prompt is English, and so is its voice.
    synthesizer->speak("Recording.Finished", platform::Locale("de_DE"));
    speakOut();
    ASSERT_EQ(engine->spoken().size(), 1u);
    EXPECT_EQ(engine->spoken()[0].text, ovrix::stringValue("Recording.Finished", platform::Locale("en")));
    // A de-DE voice is installed, and first in the list, so choosing by the locale asked for
    // instead of the text's language would show here.
    EXPECT_EQ(engine->spoken()[0].voice, voice("us", "en-US"));
}

TEST_F(SpeechSynthesizerTests, ReleasingItCutsSpeechOffAtOnce) {
    synthesizer->speakText("one two three four");
    clock.advance(0.1);
    ASSERT_EQ(mixer->activeVoiceCount(), 1u);
    // Ends the subscription first, so that no report of the cut-off reaches the fixture.
    speaking.cancel();
    synthesizer.reset();
    // Checked without moving the clock: unlike stop(), release does not wait for the word to end.
    EXPECT_EQ(mixer->activeVoiceCount(), 0u);
    clock.advance(1);  // nothing left to report, and nobody to report to
    EXPECT_EQ(engine->spoken().size(), 1u);
}

// Released while it speaks, each allocation failing in turn: telling of the cancel may find no
// memory and is then left out, but the voice stops, and nothing leaves the destructor.
TEST_F(SpeechSynthesizerTests, ReleasedWhileSpeakingWithoutMemoryStillStopsTheVoice) {
    // Ends at the first n that the release does not reach, when each of its counted allocations
    // has failed once.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        // A new one each round, on the same mixer; the fixture's own stays silent, so the single
        // voice counted below is this one's.
        auto speaker = ovrix::SpeechSynthesizer::make();
        speaker->speakText("one two three four");
        clock.advance(0.05);
        ASSERT_EQ(mixer->activeVoiceCount(), 1u);
        bool reached = false;
        {
            // Covers the release alone, so making the speaker and starting its speech are not
            // counted. There is no catch: an exception leaving a destructor would end the process.
            const ovrix::testing::NthAllocationFails outOfMemory(n);
            speaker.reset();
            reached = outOfMemory.reached();
        }
        EXPECT_EQ(mixer->activeVoiceCount(), 0u);
        // Runs what the release left on the main queue, now with memory again, before the next
        // round begins.
        clock.runUntilIdle();
        if (!reached) break;
    }
}
