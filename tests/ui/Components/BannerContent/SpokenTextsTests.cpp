/*
 * Renders the banner and alert contents, collects the text keys they show, has a speech
 * synthesizer speak them and checks that words come out instead of keys. The keys gathered from
 * short-lived hosts go to the synthesizer, which reaches a recording engine through the shared
 * engine slot. A silent mixer and a manual clock let the queue play out without real sound or
 * waiting. The engine and mixer have to be installed before the synthesizer is made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ContentTesting.hpp"
#include "platform/av/AudioMixer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// Every content in every state it can show.
std::vector<AnyView> everyContent() {
    std::vector<AnyView> views;
    for (const auto& input : allFeedbackInputs()) {
        views.push_back(AlertPositioningContent(input.value));
        views.push_back(AlertPosingContent(input.value));
    }
    // The levels are listed by hand, so a level added to the detector has to be added here too,
    // and the key count below adjusted if it brings a new text.
    for (auto level : {MotionDetector::Level::backwards, MotionDetector::Level::forwards, MotionDetector::Level::level}) {
        views.push_back(BannerTiltContent::forLevel(level));
    }
    views.push_back(AlertLevelingContent(Binding<bool>::constant(true)));
    views.push_back(AlertPositioningPrepareContent());
    views.push_back(AlertPosingPrepareContent());
    views.push_back(AlertRecordingPrepareContent());
    views.push_back(CameraPermissionBanner([] {}));
    views.push_back(UnsupportedDeviceAlert(Binding<bool>::constant(true)));
    return views;
}

}  // namespace

// Read aloud, each text the contents show is words: a key without English words would be spoken as
// "Leveling dot Step dot Title".
TEST(ContentTexts, ReadAloudAreWordsNeverKeys) {
    ::unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
    ManualClock clock;
    auto engine = std::make_shared<av::RecordingSpeechEngine>(
        std::vector<av::SpeechSynthesisVoice>{{"us", "Voice", "en-US", av::SpeechSynthesisVoiceQuality::defaultQuality}});
    auto mixer = av::AudioMixer::makeSilent();
    // make() takes no arguments, so the doubles are put in place as the shared ones before it is
    // called.
    av::SpeechEngine::setShared(engine);
    av::AudioMixer::setShared(mixer);
    auto voice = SpeechSynthesizer::make();

    // Several contents and states show the same text; the set keeps one copy, so the sizes
    // compared below count distinct keys.
    std::set<std::string> keys;
    for (const auto& view : everyContent()) {
        TreeHost host(view, {358, 844});
        for (const auto& key : textKeys(host)) keys.insert(key);
    }
    ASSERT_EQ(keys.size(), 38u);  // 23 feedback messages, 3 tilt messages, 12 texts of the cards and notices
    for (const auto& key : keys) voice->speak(key);
    // Speech runs on the manual clock. The bound of 60000 steps of 0.01 s, 600 s in clock time,
    // makes a stuck queue fail the size check below instead of hanging the test.
    for (int i = 0; i < 60000 && mixer->activeVoiceCount() > 0; ++i) clock.advance(0.01);
    clock.runUntilIdle();

    // Matches letters or digits joined by a dot with no space, as in "Leveling.Step.Title". A full
    // stop at the end of a sentence does not match, because nothing follows it directly.
    const std::regex keyShaped(R"([A-Za-z0-9]+(\.[A-Za-z0-9]+)+)");
    const auto spoken = engine->spokenTexts();
    ASSERT_EQ(spoken.size(), keys.size());
    for (const auto& text : spoken) {
        EXPECT_FALSE(std::regex_search(text, keyShaped)) << text;
        EXPECT_FALSE(keys.contains(text)) << text;
    }
}
