// The whole flow as a host application sees it, on the simulated phone: the controller in an
// offscreen window, the person's presses as touches, a manual clock.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Zip/FileManager.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/ui/CaptureFlow/Root/FlowRig.hpp"
#include "ui/CaptureFlow/Pages/CaptureCompleteView.hpp"
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"
#include "ui/Components/Icons/CameraPlaceholderIcon.hpp"
#include "ui/Confetti/Services/Confetti.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

namespace {

// For each state the host heard from the moment it is made: whether a sound began with it, whether
// confetti was falling once the window had been drawn after it, and whether the completion sheet
// was ever on screen while the state lasted.
struct Reaction {
    S state;
    bool sound = false;
    bool confetti = false;
    bool sheet = false;
};

class Reactions {
public:
    explicit Reactions(FlowRig& rig) {
        rig.host->onStatus = [this, &rig](S state) {
            // The host hears a state before the root view acts on it.
            const std::size_t voices = rig.mixer->activeVoiceCount();
            seen.push_back({state});
            drawn_ = false;
            platform::DispatchQueue::main().async([this, &rig, voices, index = seen.size() - 1] {
                seen[index].sound = rig.mixer->activeVoiceCount() > voices;
            });
        };
        rig.afterStep = [this, &rig] {
            if (seen.empty()) return;
            if (!drawn_) seen.back().confetti = Confetti::isReleasesParticles();
            drawn_ = true;
            seen.back().sheet = seen.back().sheet || rig.showsOnScreen<CaptureCompleteView>();
        };
    }
    std::vector<Reaction> seen;

private:
    bool drawn_ = true;
};

std::string text(const std::string& key) { return stringValue(platform::LocalizedStringKey(key)); }

// Whether `part` occurs in `whole` in order (other items may come between).
bool inOrder(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
    auto at = whole.begin();
    for (const auto& item : part) {
        at = std::find(at, whole.end(), item);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

bool hasPartialFolder(const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.ends_with(".zip"); });
}

}  // namespace

TEST(Flow, AGoodSceneRunsFromTheVolumeCardToTheSheetWhoseContinueDeliversTheArchiveThenDismissesOnce) {
    FlowRig rig(FlowRig::scene());
    Reactions reactions(rig);

    ASSERT_TRUE(rig.press("Button.Continue")) << "the volume card";
    ASSERT_TRUE(rig.press("Leveling.Button.LevelPhone"));
    ASSERT_TRUE(rig.stepUntilStatus(S::finished, 60));
    rig.stepFor(0.5);
    EXPECT_EQ(rig.host->dismissals, 0);
    const std::size_t heardBeforeClose = rig.speech->spokenTexts().size();
    ASSERT_TRUE(rig.press("Button.Continue")) << "the sheet";
    ASSERT_TRUE(rig.waitForDismissal());
    rig.stepFor(1);

    EXPECT_EQ(rig.host->statuses, (std::vector<S>{S::idle, S::idle, S::leveling, S::positioning, S::posing,
                                                   S::recording, S::processing, S::finished, S::idle}));
    ASSERT_EQ(rig.host->archives.size(), 1u);
    EXPECT_EQ(rig.host->dismissals, 1);
    EXPECT_EQ(rig.cancellations(), 1);
    EXPECT_LT(*rig.host->indexOf("archive"), *rig.host->indexOf("status finished"));
    EXPECT_LT(*rig.host->indexOf("status finished"), *rig.host->indexOf("dismiss"));
    EXPECT_EQ(rig.pagesShown, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Sounds with the steps; the celebration only once the archive exists.
    // (The first idle came when the flow was installed, before the watching began.)
    const std::vector<Reaction> expected = {
        {S::idle, false, false, false},       {S::leveling, false, false, false},
        {S::positioning, true, false, false}, {S::posing, true, false, false},
        {S::recording, true, false, false},   {S::processing, false, false, false},
        {S::finished, true, true, true},
    };
    ASSERT_GE(reactions.seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& seen = reactions.seen[i];
        EXPECT_EQ(seen.state, expected[i].state) << i;
        EXPECT_EQ(seen.sound, expected[i].sound) << rawValue(seen.state);
        EXPECT_EQ(seen.confetti, expected[i].confetti) << rawValue(seen.state);
        EXPECT_EQ(seen.sheet, expected[i].sheet) << rawValue(seen.state);
    }

    // Each page's prompts, the countdown, and nothing after the close.
    const auto heard = rig.speech->spokenTexts();
    EXPECT_TRUE(inOrder(heard, {text("Positioning.Prepare.Voice"), text("Posing.Prepare.Voice"),
                                text("Recording.Prepare.Voice"), text("Recording.Ready"), text("Recording.Spin"), "9",
                                "5", "1", text("Recording.Finished")}))
        << ::testing::PrintToString(heard);
    EXPECT_EQ(heard.size(), heardBeforeClose);

    // The archive is the host's; nothing else is left; the screen may sleep again.
    const std::string zip = rig.host->archives[0].path();
    EXPECT_EQ(rig.documents(), (std::vector<std::string>{fs::path(zip).filename()}));
    expectArchiveOpensAndAgrees(zip, rig.documentsPath() / "opened");
    ASSERT_FALSE(rig.idleTimer->calls().empty());
    EXPECT_FALSE(rig.idleTimer->calls().back());
}

namespace {

// Holds every packing once the ZIP code has checked its destination, until the test lets it go: the
// capture stays processing however fast the machine packs. The hook takes no state, hence statics;
// one at a time.
class HeldPacking {
public:
    HeldPacking() {
        {
            std::lock_guard lock(mutex_);
            held_ = true;
            reached_ = false;
        }
        ovrix::FileManager::setDestinationCheckedHook(&wait);
    }
    ~HeldPacking() {
        letGo();
        ovrix::FileManager::setDestinationCheckedHook(nullptr);
    }
    HeldPacking(const HeldPacking&) = delete;
    HeldPacking& operator=(const HeldPacking&) = delete;

    void letGo() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Whether a packing has come to the hold.
    static bool reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }

private:
    static void wait(const platform::URL&) {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.wait(lock, [] { return !held_; });
    }
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline bool held_ = false;
    static inline bool reached_ = false;
};

// Where the person closes the flow, and how often they tap. The flow is held in that state however
// long the press takes to come: by the person, who does not press on or does not do what is asked, by
// the manual clock, which alone moves the recording's countdown, or by the packing held.
struct CloseCase {
    const char* name;
    std::function<void(platform::sim::Scene&)> hold;  // the scene's part in it, if any
    std::function<void(FlowRig&)> reach;
    S state;   // the capture's, at the press and at the cancellation
    int page;  // shown at the press
    int taps;
    bool archive;  // a capture already being packed is delivered
};

void startCapture(FlowRig& rig) {
    ASSERT_TRUE(rig.press("Button.Continue"));
    ASSERT_TRUE(rig.press("Leveling.Button.LevelPhone"));
}

// The person does nothing from the phone's `words` on: the step that waits for them holds.
std::function<void(platform::sim::Scene&)> ignoring(std::string words) {
    return [words](platform::sim::Scene& scene) {
        for (auto& person : scene.people) {
            auto keyframes = person.track.keyframes();
            keyframes.erase(std::find_if(keyframes.begin(), keyframes.end(), [&](const auto& k) { return k.cue == words; }),
                            keyframes.end());
            person.track = platform::sim::Track<platform::sim::ScenePerson::Pose>(std::move(keyframes));
        }
    };
}

const std::vector<CloseCase> kCloses = {
    {"volume-card", nullptr, [](FlowRig& rig) {
         ASSERT_TRUE(rig.stepUntil([&] { return rig.button("Button.Continue").has_value(); }, 5));
     }, S::idle, 0, 1, false},
    {"leveling-card", nullptr, [](FlowRig& rig) {
         ASSERT_TRUE(rig.press("Button.Continue"));
         ASSERT_TRUE(rig.stepUntilStatus(S::leveling));
         ASSERT_TRUE(rig.stepUntil([&] { return rig.button("Leveling.Button.LevelPhone").has_value(); }, 5));
     }, S::leveling, 1, 1, false},
    {"positioning-double-tap", ignoring("Step back"), [](FlowRig& rig) {
         startCapture(rig);
         ASSERT_TRUE(rig.stepUntilStatus(S::positioning));
         rig.stepFor(1);
     }, S::positioning, 2, 2, false},
    {"posing", ignoring("feet apart"), [](FlowRig& rig) {
         startCapture(rig);
         ASSERT_TRUE(rig.stepUntilStatus(S::posing));
         rig.stepFor(1);
     }, S::posing, 3, 1, false},
    {"recording-countdown", nullptr, [](FlowRig& rig) {
         startCapture(rig);
         ASSERT_TRUE(rig.stepUntilStatus(S::recording));
         rig.stepFor(8);
         ASSERT_TRUE(hasPartialFolder(rig.documents())) << "frames are being written";
     }, S::recording, 4, 1, false},
    {"processing", nullptr, [](FlowRig& rig) {
         startCapture(rig);
         ASSERT_TRUE(rig.stepUntilStatus(S::processing));
         ASSERT_TRUE(rig.waitFor(HeldPacking::reached)) << "the archive is being packed";
     }, S::processing, 5, 1, true},
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// The capture's state at each cancellation, as it tracked it.
std::vector<std::string> closedIn(const FlowRig& rig) {
    std::vector<std::string> states;
    for (const auto& event : rig.analytics->events()) {
        if (event.eventType == "capture_closed") states.push_back(event.properties ? event.properties->at("status") : "");
    }
    return states;
}

class CloseAt : public ::testing::TestWithParam<CloseCase> {};

}  // namespace

TEST_P(CloseAt, CancelsOnceDismissesOnceAndLeavesNoFolder) {
    const CloseCase& c = GetParam();
    FlowRig rig(FlowRig::scene(c.hold));
    // Made after the rig, so let go before the rig waits for the capture to end.
    HeldPacking packing;
    Reactions reactions(rig);
    c.reach(rig);
    if (::testing::Test::HasFatalFailure()) return;
    // Held, the flow may take its time: the page slides in.
    ASSERT_TRUE(rig.stepUntil([&] { return rig.page().has_value(); }, 5));
    ASSERT_TRUE(rig.pressClose(c.taps));
    ASSERT_TRUE(rig.closePressed);
    EXPECT_EQ(rig.closePressed->state, c.state) << "pressed in another state than the case's";
    EXPECT_EQ(rig.closePressed->page, c.page);
    // Still there when the close delay has passed, and the cancellation comes.
    rig.stepFor(OvrixSessionView::kCloseDelay + FlowRig::kFrame);
    ASSERT_TRUE(rig.waitFor([&] { return rig.cancellations() > 0; }));
    EXPECT_EQ(closedIn(rig), std::vector<std::string>{std::string(rawValue(c.state))});
    packing.letGo();
    ASSERT_TRUE(rig.waitForDismissal());
    // Whatever was still on its way (the archive, the cancellation's idle) has come by now.
    rig.stepFor(1);
    // The host lets the dismissed flow go: nothing keeps the controller or its capture.
    EXPECT_TRUE(rig.release());

    EXPECT_EQ(rig.host->dismissals, 1);
    EXPECT_EQ(rig.cancellations(), 1);
    EXPECT_EQ(rig.host->statuses.back(), S::idle);
    EXPECT_FALSE(hasPartialFolder(rig.documents())) << ::testing::PrintToString(rig.documents());
    for (const auto& seen : reactions.seen) {
        EXPECT_FALSE(seen.confetti || seen.sheet) << "no celebration once the person asked to close: " << rawValue(seen.state);
    }
    if (c.archive) {
        ASSERT_EQ(rig.host->archives.size(), 1u);
        EXPECT_LT(*rig.host->indexOf("archive"), *rig.host->indexOf("dismiss"));
        EXPECT_EQ(rig.documents(), (std::vector<std::string>{fs::path(rig.host->archives[0].path()).filename()}));
    } else {
        EXPECT_TRUE(rig.host->archives.empty());
        EXPECT_TRUE(rig.documents().empty());
    }
    if (!rig.idleTimer->calls().empty()) {
        EXPECT_FALSE(rig.idleTimer->calls().back());
    }
}

INSTANTIATE_TEST_SUITE_P(Flow, CloseAt, ::testing::ValuesIn(kCloses),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Flow, ACameraThatMayNotBeUsedShowsTheNoticeStartsNothingAndItsCloseDismisses) {
    struct Case {
        platform::sim::ScenePermission permission;
        bool grantsAccess;
    };
    for (const Case c : {Case{platform::sim::ScenePermission::denied, true},
                         Case{platform::sim::ScenePermission::restricted, true},
                         // Asked, the person refuses: the checks waited for the answer.
                         Case{platform::sim::ScenePermission::notDetermined, false}}) {
        SCOPED_TRACE(std::string(rawValue(c.permission)) + (c.grantsAccess ? "" : ", refused when asked"));
        FlowRig rig(FlowRig::scene([&](platform::sim::Scene& scene) {
            scene.permission = c.permission;
            scene.grantsAccess = c.grantsAccess;
        }));
        rig.stepFor(2);
        // The person's answer comes on another thread, whenever it comes: the screen is looked at once
        // it is in and has been drawn.
        const auto camera = rig.controller->captureSession()->cameraSession();
        ASSERT_TRUE(rig.waitFor([&] { return camera->status.get() != CameraPermissionStatus::notDetermined; }));
        rig.stepFor(FlowRig::kFrame);
        EXPECT_TRUE(rig.shows<CameraPermissionBanner>());
        EXPECT_TRUE(rig.shows<CameraPlaceholderIcon>());
        EXPECT_FALSE(rig.button("Button.Continue")) << "no volume check";
        EXPECT_EQ(rig.page(), 0);
        EXPECT_EQ(rig.host->statuses, std::vector<S>{S::idle}) << "nothing started";
        EXPECT_TRUE(rig.closeButton()) << "the close button stays in reach";

        ASSERT_TRUE(rig.press("Permissions.Camera.Button.Close"));
        ASSERT_TRUE(rig.waitForDismissal());
        rig.stepFor(1);
        EXPECT_EQ(rig.host->dismissals, 1);
        EXPECT_EQ(rig.cancellations(), 1);
        EXPECT_TRUE(rig.documents().empty());
    }
}

// Nobody to tell, or nobody left to tell: the close still cancels the capture once, and no call is made.
TEST(Flow, ACloseWithoutADelegateOrAfterTheControllerWentStillCancelsOnceAndCallsNobody) {
    for (const bool releasedWhileClosing : {false, true}) {
        SCOPED_TRACE(releasedWhileClosing ? "controller released during the close delay" : "no delegate");
        FlowRig rig(FlowRig::scene(), OvrixThemeConfiguration(),
                    releasedWhileClosing ? FlowRig::Delegate::host : FlowRig::Delegate::none);
        ASSERT_TRUE(rig.stepUntil([&] { return rig.button("Button.Continue").has_value(); }, 5));
        ASSERT_TRUE(rig.pressClose());
        if (releasedWhileClosing) {
            EXPECT_TRUE(rig.release());
        } else {
            rig.stepFor(OvrixSessionView::kCloseDelay + FlowRig::kFrame);
            EXPECT_TRUE(rig.waitFor([&] { return rig.cancellations() == 1; }));
            rig.stepFor(1);
        }
        EXPECT_EQ(rig.cancellations(), 1);
        EXPECT_EQ(rig.host->dismissals, 0);
        EXPECT_EQ(rig.host->statuses, std::vector<S>(releasedWhileClosing ? 1 : 0, S::idle));
    }
}

// The pager hosts each page in a tree of its own: the host's theme reaches it all the same.
TEST(Flow, TheHostsThemeReachesTheRootViewAndThePages) {
    FlowRig rig(FlowRig::scene(), OvrixThemeConfiguration({.cardCornerRadius = 31}));
    rig.stepFor(0.5);
    for (platform::Node* node : {rig.find<CloseButton>(), rig.find<VolumePageView>()}) {
        ASSERT_TRUE(node);
        EXPECT_EQ(ovrixThemeConfiguration(node->environment()).cardCornerRadius(), 31);
    }
}

TEST(Flow, AnUnsupportedDeviceShowsItsNoticeWhoseButtonClosesTheFlow) {
    const struct {
        const char* name;
        std::optional<platform::sim::Scene> scene;
    } cases[] = {
        {"a phone without a depth camera", FlowRig::scene([](platform::sim::Scene& scene) { scene.hasDepthCamera = false; })},
        // A host that made no simulated phone: no camera, and the permission not asked for yet.
        {"no phone at all", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig rig(c.scene);
        rig.stepFor(1);
        EXPECT_TRUE(rig.shows<UnsupportedDeviceAlert>());
        EXPECT_FALSE(rig.button("Button.Continue"));
        EXPECT_EQ(rig.host->statuses, std::vector<S>{S::idle});

        ASSERT_TRUE(rig.press("UnsupportedDevice.Button"));
        // Not before the close delay.
        rig.stepFor(OvrixSessionView::kCloseDelay - 2 * FlowRig::kFrame);
        EXPECT_EQ(rig.host->dismissals, 0);
        ASSERT_TRUE(rig.waitForDismissal());
        rig.stepFor(1);
        EXPECT_EQ(rig.host->dismissals, 1);
        EXPECT_EQ(rig.cancellations(), 1);
        EXPECT_TRUE(rig.documents().empty());
    }
}

TEST(Flow, APackingThatFailsShowsTheFailureNoticeWithoutCelebrationOrArchive) {
    FlowRig rig(FlowRig::scene());
    Reactions reactions(rig);
    startCapture(rig);
    ASSERT_TRUE(rig.stepUntilStatus(S::recording));
    // The disk fills up: each frame still fits, the archive does not.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit full = before;
    full.rlim_cur = 4 << 20;
    ::setrlimit(RLIMIT_FSIZE, &full);
    const bool failed = rig.stepUntil([&] { return rig.shows<CaptureFailedAlert>(); }, 40);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_TRUE(failed);
    rig.stepFor(1);

    EXPECT_EQ(rig.host->statuses.back(), S::processing);
    EXPECT_TRUE(rig.host->archives.empty());
    for (const auto& seen : reactions.seen) {
        EXPECT_FALSE(seen.confetti || seen.sheet) << rawValue(seen.state);
        if (seen.state == S::processing) {
            EXPECT_FALSE(seen.sound);
        }
    }

    ASSERT_TRUE(rig.press("CaptureFailed.Button"));
    ASSERT_TRUE(rig.waitForDismissal());
    rig.stepFor(1);
    EXPECT_EQ(rig.host->dismissals, 1);
    EXPECT_EQ(rig.cancellations(), 1);
    EXPECT_TRUE(rig.host->archives.empty());
    EXPECT_TRUE(rig.documents().empty()) << ::testing::PrintToString(rig.documents());
}

TEST(Flow, ReleasingTheControllerMidCaptureCleansUpWithoutDismissing) {
    FlowRig rig(FlowRig::scene());
    startCapture(rig);
    ASSERT_TRUE(rig.stepUntilStatus(S::recording));
    rig.stepFor(8);
    ASSERT_TRUE(hasPartialFolder(rig.documents()));
    ASSERT_TRUE(rig.idleTimer->calls().back()) << "the screen stays on while scanning";

    ASSERT_TRUE(rig.release());
    EXPECT_FALSE(rig.idleTimer->calls().back());
    EXPECT_TRUE(rig.documents().empty()) << ::testing::PrintToString(rig.documents());
    EXPECT_EQ(rig.host->dismissals, 0);
    EXPECT_EQ(rig.cancellations(), 1);
}

// A host removes the controller and does not draw its window again at once (it is busy, or about
// to quit): the window still holds the views it drew last, the recording page among them, and with
// them the flow's capture. The controller's release closes the capture all the same: the recording's
// folder goes at once, not whenever the window happens to be drawn again.
TEST(Flow, ReleasingTheControllerClosesTheCaptureWhileTheWindowStillHoldsTheFlowsViews) {
    FlowRig rig(FlowRig::scene(), OvrixThemeConfiguration(), FlowRig::Delegate::host, FlowRig::Stage::window);
    startCapture(rig);
    ASSERT_TRUE(rig.stepUntilStatus(S::recording));
    rig.stepFor(8);
    ASSERT_TRUE(hasPartialFolder(rig.documents()));
    const std::weak_ptr<CaptureSession> capture = rig.controller->captureSession();

    const std::weak_ptr<OvrixSessionViewController> released = rig.controller;
    rig.releaseWithoutServingTheWindow();
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(rig.waitFor([&] {
        const auto session = capture.lock();
        return session && session->state.get() == S::idle;
    })) << "closed: back to idle";
    EXPECT_EQ(rig.cancellations(), 1);
    EXPECT_TRUE(rig.documents().empty()) << ::testing::PrintToString(rig.documents());
    EXPECT_EQ(rig.host->dismissals, 0);
    // Once the window is drawn again, nothing holds the capture (the control queue lets go of it
    // just after publishing idle).
    EXPECT_TRUE(rig.serveWindowUntil([&] { return capture.expired(); }));
}
