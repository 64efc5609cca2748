#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PageTestSupport.hpp"
#include "platform/haptics/HapticRecorder.hpp"
#include "platform/ui/Primitives.hpp"
#include "ui/CaptureFlow/Pages/FinishedPageView.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

namespace {

sim::Scene cameraRefused() {
    sim::Scene scene;
    scene.name = "camera refused";
    scene.permission = sim::ScenePermission::denied;
    return scene;
}

// What the finished page shows: whether its failure notice is up.
bool showsNotice(PageRig& phone) { return phone.host->findType<CaptureFailedAlert>() != nullptr; }

}  // namespace

// A capture recorded on the good scene and packed: the page stays see-through while the archive is
// made and once the session has finished with it; the celebration is the root view's.
TEST(FinishedPage, ShowsNothingOfItsOwnWhileTheCaptureIsPackedAndOnceItIsDone) {
    PageRig phone(sim::SimulatedWorld::shippedScene("good-capture"));
    int closes = 0;
    phone.show(FinishedPageView(phone.sessionExpression(), [&] { ++closes; }));
    phone.reach(S::leveling);
    phone.runUntil(0.5);
    // Straight to a short recording: the steps before it have pages of their own.
    phone.session->states = {S::recording, S::processing, S::finished};
    phone.session->state = S::recording;
    phone.session->startStep();
    phone.runUntil(1.0);
    ASSERT_EQ(phone.session->recordingState.get(), OvrixState::running);

    phone.session->state = S::processing;
    phone.session->startStep();
    EXPECT_FALSE(showsNotice(phone));
    ASSERT_TRUE(phone.waitFor([&] { return phone.session->state.get() == S::finished; }));
    phone.runUntil(phone.now() + 1.0);
    EXPECT_FALSE(showsNotice(phone));
    ASSERT_TRUE(phone.session->recordingUrl.get());
    EXPECT_TRUE(std::filesystem::is_regular_file(phone.session->recordingUrl.get()->path()));
    EXPECT_FALSE(phone.session->failure.get());
    EXPECT_EQ(closes, 0);

    // Edge to edge, safe areas included, and nothing drawn.
    Node* clear = phone.host->find([](Node& n) { return n.view().as<ColorView>() != nullptr; });
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->frame(), (Rect{0, 0, 390, 844}));
    EXPECT_EQ(clear->view().as<ColorView>()->color, Color::clear());
}

// Packing that fails (the capture's folder was never made): the session publishes the failure and
// stays in processing; the page puts up the notice, whose Close runs the close action on every tap
// after the button tick.
TEST(FinishedPage, AFailedPackingShowsTheNoticeWhoseCloseClosesTheFlow) {
    PageRig phone(cameraRefused());
    int closes = 0;
    phone.show(FinishedPageView(phone.sessionExpression(), [&] { ++closes; }));
    phone.reach(S::leveling);
    phone.runUntil(0.5);
    phone.session->state = S::processing;
    phone.session->startStep();
    ASSERT_TRUE(phone.waitFor([&] { return phone.session->failure.get().has_value(); }));

    struct Row {
        double time;
        bool notice;
        int closes;
    };
    const Row rows[] = {{0.5, true, 0}, {1.0, true, 0}, {1.5, true, 1}, {2.0, true, 2}};
    for (const Row& row : rows) {
        phone.runUntil(row.time);
        SCOPED_TRACE(row.time);
        EXPECT_EQ(showsNotice(phone), row.notice);
        EXPECT_EQ(closes, row.closes);
        EXPECT_EQ(phone.session->state.get(), S::processing);
        EXPECT_FALSE(phone.session->recordingUrl.get());
        if (row.time >= 1.0) {
            const std::size_t ticks = haptics::HapticRecorder::shared().events().size();
            ASSERT_TRUE(phone.tapText("CaptureFailed.Button"));
            EXPECT_EQ(haptics::HapticRecorder::shared().events().size(), ticks + 1);
        }
    }
    EXPECT_TRUE(phone.textWithKey("CaptureFailed.Processing.Message"));
    EXPECT_EQ(phone.session->failure.get()->step, S::processing);
}

// A failure of another step is not the page's: the recording page shows its own.
TEST(FinishedPage, AFailureOfTheRecordingStepShowsNoNoticeHere) {
    PageRig phone(cameraRefused());
    phone.show(FinishedPageView(phone.sessionExpression(), [] {}));
    phone.session->failure = CaptureFailure{S::recording, std::nullopt, "no folder"};
    phone.runUntil(1.0);
    EXPECT_FALSE(showsNotice(phone));
}
