#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/av/AudioMixer.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "testing/scan/FlowRun.hpp"
#include "testing/scan/Stage.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/support/PhoneFakes.hpp"

using namespace ovrix;
using namespace ovrix::testing;

namespace {

namespace fs = std::filesystem;

// A shipped scene, how long the scripted person looks at each button before pressing it, and
// whether they switch the phone's voice off first (then they only read the prompts).
struct Pace {
    const char* name;
    const char* scene;
    double reactionTime;
    bool voiceOff;
};

const Pace kPaces[] = {
    {"GoodCapture", "good-capture", 1, false},       {"GoodCaptureLate", "good-capture", 20, false},
    {"GuidedCapture", "guided-capture", 1, false},   {"GuidedCaptureLate", "guided-capture", 20, false},
    {"GoodCaptureMuted", "good-capture", 1, true},   {"GuidedCaptureMuted", "guided-capture", 1, true},
};

void PrintTo(const Pace& pace, std::ostream* out) { *out << pace.name; }

class PaceOfThePerson : public ::testing::TestWithParam<Pace> {};

}  // namespace

// The simulated person follows the flow, not the clock: whether the buttons are pressed after a
// second or after twenty, and whether the prompts are heard or only read, the recording holds the
// turn, so nearly every frame differs from the others.
TEST_P(PaceOfThePerson, TheRecordingHoldsATurnAtAnyPace) {
    const Pace pace = GetParam();
    platform::ManualClock clock;  // before the phone: its scene starts on the clock current then
    const auto voice = std::make_shared<platform::av::RecordingSpeechEngine>(
        std::vector<platform::av::SpeechSynthesisVoice>{{"us", "Voice", "en-US", {}}}, 0.3);
    PhoneFakes fakes("pace", std::make_shared<platform::analytics::RecordingAnalyticsClient>(),
                     std::make_shared<platform::device::RecordingIdleTimer>(),
                     PhoneFakes::Screens{voice, platform::av::AudioMixer::makeSilent()});
    platform::sim::SimulatedWorld phone(platform::sim::SimulatedWorld::shippedScene(pace.scene));
    scan::OffscreenStage stage(0.5);
    scan::FlowRunOptions options;
    options.reactionTime = pace.reactionTime;
    options.voiceOff = pace.voiceOff;
    options.endWithArchive = true;  // what is checked is in the archive
    options.timeout = 300;
    auto run = std::make_shared<scan::FlowRun>(stage, &clock, options, nullptr);
    const auto outcome = run->run();
    ASSERT_TRUE(outcome.archive) << "the scan did not finish";
    if (pace.voiceOff) {
        EXPECT_EQ(voice->spokenTexts(), std::vector<std::string>{}) << "the voice was on";
    }

    const fs::path opened = fakes.documents() / "opened";
    shell("unzip -q '" + outcome.archive->path() + "' -d '" + opened.string() + "'");
    std::set<std::string> pictures;
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(opened)) {
        if (!entry.path().filename().string().starts_with("frame_")) continue;
        ++frames;
        pictures.insert(readFile(entry.path()));
    }
    ASSERT_GT(frames, 150);
    EXPECT_GE(pictures.size() * 5, static_cast<std::size_t>(frames) * 4)
        << pictures.size() << " distinct frames of " << frames;
}

INSTANTIATE_TEST_SUITE_P(Scenes, PaceOfThePerson, ::testing::ValuesIn(kPaces),
                         [](const ::testing::TestParamInfo<Pace>& info) { return std::string(info.param.name); });
