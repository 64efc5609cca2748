#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "apps/sample/FlowRun.hpp"
#include "apps/sample/Stage.hpp"
#include "platform/analytics/RecordingAnalyticsClient.hpp"
#include "platform/av/AudioMixer.hpp"
#include "platform/av/RecordingSpeechEngine.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/sim/SimulatedDevice.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/support/PhoneFakes.hpp"

using namespace ovrix;
using namespace ovrix::testing;

namespace {

namespace fs = std::filesystem;

// A shipped scene, and how long the scripted person looks at each button before pressing it.
using Pace = std::tuple<const char*, double>;

class PaceOfThePerson : public ::testing::TestWithParam<Pace> {};

}  // namespace

// The simulated person follows the flow, not the clock: whether the buttons are pressed after a
// second or after twenty, the recording holds the turn, so nearly every frame differs from the others.
TEST_P(PaceOfThePerson, TheRecordingHoldsATurnAtAnyPace) {
    const auto [scene, reactionTime] = GetParam();
    platform::ManualClock clock;  // before the phone: its scene starts on the clock current then
    PhoneFakes fakes("pace", std::make_shared<platform::analytics::RecordingAnalyticsClient>(),
                     std::make_shared<platform::device::RecordingIdleTimer>(),
                     PhoneFakes::Screens{std::make_shared<platform::av::RecordingSpeechEngine>(
                                             std::vector<platform::av::SpeechSynthesisVoice>{{"us", "Voice", "en-US", {}}}, 0.3),
                                         platform::av::AudioMixer::makeSilent()});
    platform::sim::SimulatedDevice phone(platform::sim::SimulatedDevice::shippedScene(scene));
    sample::OffscreenStage stage(0.5);
    sample::FlowRunOptions options;
    options.reactionTime = reactionTime;
    options.timeout = 300;
    auto run = std::make_shared<sample::FlowRun>(stage, &clock, options, nullptr);
    const auto outcome = run->run();
    ASSERT_TRUE(outcome.archive) << "the scan did not finish";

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

INSTANTIATE_TEST_SUITE_P(Scenes, PaceOfThePerson,
                         ::testing::Combine(::testing::Values("good-capture", "guided-capture"), ::testing::Values(1.0, 20.0)),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                             return std::string(std::get<0>(info.param)) == "good-capture"
                                        ? (std::get<1>(info.param) > 1 ? "GoodCaptureLate" : "GoodCapture")
                                        : (std::get<1>(info.param) > 1 ? "GuidedCaptureLate" : "GuidedCapture");
                         });
