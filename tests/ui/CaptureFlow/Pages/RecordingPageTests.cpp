#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.hpp"
#include "tests/ui/CaptureFlow/Pages/PageTestSupport.hpp"
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/Other/ProgressPie.hpp"
#include "ui/Components/Overlays/RecordingOverlay.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using platform::sim::Keyframe;
using platform::sim::ScenePerson;

namespace {

// Someone in the scan stance, or an empty room (cheaper to draw) where the picture does not matter.
platform::sim::Scene personInPlace() { return sceneOf({Keyframe<ScenePerson::Pose>{0, at(standing())}}); }
platform::sim::Scene emptyRoom() { return sceneOf({}); }

// What the person sees of the page, and where the session stands.
std::string seen(PageRig& rig) {
    std::vector<std::string> parts;
    if (rig.shown<AlertRecordingPrepareContent>()) parts.push_back("card");
    for (const char* key : {"Recording.Ready", "Recording.Spin"}) {
        const std::string shown = platform::uppercased(spokenText(key), ovrixLocale());
        if (rig.host->findText(shown)) parts.push_back(shown);
    }
    if (rig.shown<RecordingOverlay>()) parts.push_back("frame");
    if (const auto* pie = rig.shown<ProgressPie>()) {
        char text[32];
        std::snprintf(text, sizeof text, "pie %.1f", pie->progress.get());
        parts.push_back(text);
    }
    if (const auto* failure = rig.shown<CaptureFailedAlert>()) {
        parts.push_back(std::string("failure card") + (failure->close ? " with Close" : ""));
    }
    std::string out = parts.empty() ? "nothing" : parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) out += ", " + parts[i];
    return out + " | " + std::string(rawValue(rig.session->recordingState.get())) + " " +
           std::to_string(rig.session->recordingCountDown.get()) + " " + std::string(rawValue(rig.session->state.get()));
}

void expectTimeline(PageRig& rig, const std::vector<std::pair<double, std::string>>& timeline) {
    for (const auto& [time, expected] : timeline) {
        rig.runUntil(time);
        EXPECT_EQ(seen(rig), expected) << "at " << time;
    }
}

}  // namespace

// The whole step with the default timers: the card until 3 s, "get ready" for a whole get-ready period
// (the get-ready tick that falls with the prepare tick does not end it), "spin" with the step's start
// at 4.5 s, the frame and the pie 1.5 s later once the step runs; the count 10 comes during "spin" and
// is not spoken, then each count is, 0 as the finished prompt, and one second later the session moves
// on to processing.
TEST(RecordingPage, RunsTheStepOnItsOwnClockAndCountsDownWithTheSession) {
    PageRig rig(personInPlace());
    rig.reach(CaptureSessionState::recording);
    rig.show(RecordingPageView(rig.sessionExpression(), rig.speech));

    expectTimeline(rig, {
                            {0.0, "card | idle 11 recording"},
                            {2.9, "card | idle 11 recording"},
                            {3.1, "GET READY | idle 11 recording"},
                            {4.4, "GET READY | idle 11 recording"},
                            {4.6, "TURN NOW | running 11 recording"},
                            {5.9, "TURN NOW | running 10 recording"},
                            {6.1, "frame, pie 0.0 | running 10 recording"},
                            {7.1, "frame, pie 0.1 | running 9 recording"},
                            {11.1, "frame, pie 0.5 | running 5 recording"},
                            {15.6, "frame, pie 1.0 | running 0 recording"},
                            {16.4, "frame, pie 1.0 | running 0 recording"},
                        });
    // The step took frames: its folder holds the camera description and some pictures.
    std::size_t frames = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.documents())) {
        frames += entry.path().extension() == ".jpeg";
    }
    EXPECT_GT(frames, 20u);
    // The archive is packed on the pool, in real time: processing may have ended by the next look.
    rig.runUntil(16.6);
    EXPECT_EQ(seen(rig).substr(0, 20), "nothing | finished 0");
    std::vector<std::pair<double, std::string>> prompts{
        {0.0, "Recording.Prepare.Voice"}, {3.0, "Recording.Ready"}, {4.5, "Recording.Spin"}};
    for (int n = 9; n >= 1; --n) prompts.push_back({15.5 - n, std::to_string(n)});
    prompts.push_back({15.5, "Recording.Finished"});
    expectHeard(rig.heard(), prompts);
    EXPECT_NEAR(*rig.timeOf("recordingState running"), 4.5, 0.05);
    EXPECT_NEAR(*rig.timeOf("state processing"), 16.5, 0.05);
}

// The two timers start together, so a get-ready tick falls on the prepare tick. Whichever of them the
// clock serves first, "get ready" shows from 3 s to 4.5 s and "spin" comes at 4.5 s.
TEST(RecordingPage, GetReadyLastsAWholePeriodWhicheverTimerTicksFirstAtThreeSeconds) {
    for (const bool prepareFirst : {true, false}) {
        SCOPED_TRACE(prepareFirst ? "prepare tick first" : "get-ready tick first");
        PageRig rig(emptyRoom(), PageRig::Camera::shut);
        rig.reach(CaptureSessionState::recording);
        const auto prepare = step_page::timer(3.0);
        const auto getReady = step_page::timer(1.5);
        // Timers due at one instant fire in the order they were started.
        auto first = (prepareFirst ? prepare : getReady).upstream().connect();
        auto second = (prepareFirst ? getReady : prepare).upstream().connect();
        rig.show(RecordingPageView(rig.sessionExpression(), rig.speech, {}, prepare, getReady));
        expectTimeline(rig, {{2.9, "card | idle 11 recording"},
                             {3.0, "GET READY | idle 11 recording"},
                             {4.4, "GET READY | idle 11 recording"},
                             {4.5, "TURN NOW | idle 11 recording"}});
    }
}

// No camera frame yet when "spin" starts the step: it is started at the first frame, and the
// countdown comes at the get-ready tick once the step runs; a count that arrives in the countdown is
// spoken, the 10 included.
TEST(RecordingPage, AStepWithoutAFrameIsStartedAtTheFirstFrame) {
    PageRig rig(emptyRoom(), PageRig::Camera::shut);
    rig.reach(CaptureSessionState::recording);
    rig.show(RecordingPageView(rig.sessionExpression(), rig.speech));
    expectTimeline(rig, {{4.6, "TURN NOW | idle 11 recording"}, {5.2, "TURN NOW | idle 11 recording"}});
    rig.openCamera();
    expectTimeline(rig, {{5.4, "TURN NOW | running 11 recording"},
                         {5.9, "TURN NOW | running 11 recording"},
                         {6.1, "frame, pie 0.0 | running 11 recording"},
                         {6.4, "frame, pie 0.0 | running 10 recording"},
                         {7.4, "frame, pie 0.1 | running 9 recording"}});
    const auto started = rig.timeOf("recordingState running");
    ASSERT_TRUE(started);
    EXPECT_NEAR(*started, 5.2 + 1.0 / 30, 0.02);  // the first frame after the shutter opened
    const auto heard = rig.heard();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2].text, "10");
    EXPECT_EQ(heard.back().text, "9");

    // A count above 10 (which a capture does not send) is spoken, and the pie is kept from running backwards.
    rig.session->recordingCountDown = 11;
    EXPECT_EQ(seen(rig), "frame, pie 0.0 | running 11 recording");
    EXPECT_EQ(rig.heard().back().text, "11");
}

// A step that never starts (no camera frame at all) ends in the failure card four get-ready ticks
// after "spin", not in an endless countdown; its Close closes the flow.
TEST(RecordingPage, AStepThatNeverStartsEndsInAFailureCardThatClosesTheFlow) {
    PageRig rig(emptyRoom(), PageRig::Camera::shut);
    rig.reach(CaptureSessionState::recording);
    int closes = 0;
    rig.show(RecordingPageView(rig.sessionExpression(), rig.speech, [&closes] { ++closes; }));
    expectTimeline(rig, {{6.1, "TURN NOW | idle 11 recording"},
                         {10.4, "TURN NOW | idle 11 recording"},
                         {10.6, "failure card with Close | idle 11 recording"},
                         {20.0, "failure card with Close | idle 11 recording"}});
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(rig.host->tap(*rig.host->findText(stringValue("CaptureFailed.Button"))));
    EXPECT_EQ(closes, 1);
}

// A recording whose folder cannot be written: the session publishes the failure when "spin" starts the
// step, and the card comes at once; nothing is retried at the following frames.
TEST(RecordingPage, ARecordingThatCannotStartShowsTheFailureCardAtOnce) {
    PageRig rig(emptyRoom());
    rig.reach(CaptureSessionState::recording);
    const auto blocked = rig.documents() / "not-a-folder";
    std::ofstream(blocked).put('x');
    ::setenv("OVRIX_DOCUMENTS_DIR", blocked.c_str(), 1);
    rig.show(RecordingPageView(rig.sessionExpression(), rig.speech, [] {}));
    expectTimeline(rig, {{4.4, "GET READY | idle 11 recording"},
                         {4.6, "failure card with Close | idle 11 recording"},
                         {6.1, "failure card with Close | idle 11 recording"}});
    std::size_t failures = 0;
    for (const auto& [time, event] : rig.events()) failures += event == "failure recording";
    EXPECT_EQ(failures, 1u);
}

// The disk is full for a second of the countdown: the frames of that second are lost, but the
// countdown neither stops nor shows a failure, and the session moves on to processing on time.
TEST(RecordingPage, AFrameThatCannotBeWrittenNeitherStopsTheCountdownNorShowsAFailure) {
    PageRig rig(personInPlace());
    rig.reach(CaptureSessionState::recording);
    rig.show(RecordingPageView(rig.sessionExpression(), rig.speech, [] {}));
    expectTimeline(rig, {{8.0, "frame, pie 0.2 | running 8 recording"}});
    {
        FileSizeLimit full(4096);
        expectTimeline(rig, {{8.3, "frame, pie 0.2 | running 8 recording"},
                             {9.1, "frame, pie 0.3 | running 7 recording"}});
    }
    expectTimeline(rig, {{15.6, "frame, pie 1.0 | running 0 recording"}});
    rig.runUntil(16.6);
    EXPECT_FALSE(rig.timeOf("failure recording"));
    ASSERT_TRUE(rig.timeOf("state processing"));
    EXPECT_NEAR(*rig.timeOf("state processing"), 16.5, 0.05);
}

// The flow closed during the countdown: the session's recording stops, the page goes back to an
// empty screen, nothing more is counted aloud, and the closed capture is not moved on to processing.
TEST(RecordingPage, AFlowClosedDuringTheCountdownEndsQuietlyWithoutProcessing) {
    PageRig rig(personInPlace());
    rig.reach(CaptureSessionState::recording);
    rig.show(RecordingPageView(rig.sessionExpression(), rig.speech));
    expectTimeline(rig, {{8.0, "frame, pie 0.2 | running 8 recording"}});
    const std::size_t heardBefore = rig.heard().size();
    rig.session->cancel().get();
    expectTimeline(rig, {{8.1, "nothing | finished 8 idle"}, {12.0, "nothing | finished 8 idle"}});
    EXPECT_EQ(rig.heard().size(), heardBefore);
    EXPECT_FALSE(rig.timeOf("state processing"));
}
