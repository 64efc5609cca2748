/*
 * Presses the buttons of the camera permission banner and of two cards that close through a flag,
 * and checks the order and number of effects. Effects are seen through recorders: the shared
 * HapticRecorder counts ticks, an OpenURLAction placed in the environment collects requests, and
 * FlagPresenter counts writes to its flag. As the haptic recorder is shared, a test clears it
 * before the presses it counts.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ContentTesting.hpp"
#include "platform/haptics/HapticRecorder.hpp"
#include "platform/ui/OpenURLAction.hpp"
#include "platform/ui/State.hpp"
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;
using platform::haptics::HapticRecorder;

namespace {

// Finds a text by the words shown for the key, and gives null when they are not in the tree.
Node* textOf(TreeHost& host, const char* key) { return host.findText(localizedString(key)); }

// With WNOHANG the call returns at once: 0 for children still running, a process id for one that
// has ended, and -1 with ECHILD when there are none. An ended child is collected by the call, so
// it is reported once.
bool hasChildProcess() {
    errno = 0;
    return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

}  // namespace

TEST(CameraPermissionBanner, OpenSettingsTicksThenAsksForTheSettingsPageAndNeverClosesItself) {
    auto opened = std::make_shared<std::vector<std::string>>();
    auto ticksAtOpen = std::make_shared<std::vector<std::size_t>>();
    // The closure holds shared pointers by value, so the lists stay valid for as long as any copy
    // of the action does.
    OpenURLAction recorder([opened, ticksAtOpen](const URL& url) {
        opened->push_back(url.absoluteString());
        // Notes how many ticks there were at the moment of the request. A tick before each request
        // gives 1 and 2; a tick after it would give 0 and 1.
        ticksAtOpen->push_back(HapticRecorder::shared().events().size());
    });
    TreeHost host(CameraPermissionBanner().environment<OpenURLKey>(recorder), {358, 600});
    HapticRecorder::shared().clear();

    for (int press = 1; press <= 2; ++press) {
        // Looked up again for each press, which also shows that the first press left the button in
        // place.
        Node* button = textOf(host, "Permissions.Camera.Button.OpenSettings");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(host.tap(*button));
    }
    EXPECT_EQ(*opened, (std::vector<std::string>{"app-settings://", "app-settings://"}));
    EXPECT_EQ(*ticksAtOpen, (std::vector<std::size_t>{1, 2}));  // each tick before its request
    EXPECT_EQ(textKeys(host), (std::vector<std::string>{"Permissions.Camera.Denied.Description",
                                                        "Permissions.Camera.Button.OpenSettings"}));
}

TEST(CameraPermissionBanner, OnLinuxTheDefaultActionReportsTheRequestAsNotHandledAndLaunchesNothing) {
    TreeHost host(CameraPermissionBanner(), {358, 600});
    // A child left over from earlier would make the same check after the press meaningless, so the
    // test stops here if there is one.
    ASSERT_FALSE(hasChildProcess());
    ::testing::internal::CaptureStderr();
    // The tap itself counts as handled, even though the request to open the page is not.
    EXPECT_TRUE(host.tap(*textOf(host, "Permissions.Camera.Button.OpenSettings")));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "open URL: app-settings://: not handled\n");
    // A launched program that had already ended would still show up here, as long as nothing had
    // collected it.
    EXPECT_FALSE(hasChildProcess());
    EXPECT_NE(textOf(host, "Permissions.Camera.Denied.Description"), nullptr);
}

TEST(CameraPermissionBanner, OffersAWayToCloseTheFlowWhenGivenOne) {
    auto closes = std::make_shared<std::vector<std::size_t>>();
    HapticRecorder::shared().clear();
    // The closure stores the tick count at the time of closing, so a single 1 proves both that it
    // ran once and that the tick came first.
    TreeHost host(CameraPermissionBanner([closes] { closes->push_back(HapticRecorder::shared().events().size()); }),
                       {358, 600});
    Node* close = textOf(host, "Permissions.Camera.Button.Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(host.tap(*close));
    EXPECT_EQ(*closes, std::vector<std::size_t>{1});

    TreeHost withoutClose(CameraPermissionBanner(), {358, 600});
    EXPECT_EQ(textOf(withoutClose, "Permissions.Camera.Button.Close"), nullptr);
}

namespace {

// A presenter holding the flag that a card's binding writes, counting the writes and the changes it sees.
struct FlagPresenter : View<FlagPresenter> {
    std::function<AnyView(Binding<bool>)> card;
    // Both counters are shared pointers, so any copy of this view counts in the same place and the
    // test can read the totals through its own presenter.
    std::shared_ptr<int> writes = std::make_shared<int>(0);
    std::shared_ptr<int> changes = std::make_shared<int>(0);
    State<bool> flag{true};
    explicit FlagPresenter(std::function<AnyView(Binding<bool>)> card) : card(std::move(card)) {}

    AnyView body() const override {
        // The closures capture the state and the counter by value instead of this, so they don't
        // depend on this particular view object staying alive.
        Binding<bool> counted([flag = flag] { return flag.get(); },
                              [flag = flag, writes = writes](bool value) {
                                  // Counts each write, also one that repeats the present value;
                                  // changes counts only what onChange reports.
                                  ++*writes;
                                  flag.set(value);
                              });
        // The first press takes the flag from true to false, which is one change. The second
        // writes false over false, so nothing is reported.
        return card(counted).onChange(*flag, [changes = changes](const bool&) { ++*changes; });
    }
};

}  // namespace

// A second press before the card has gone writes false again: the presenter sees one change, so the
// flow is closed once.
TEST(CardsWithAFlag, ASecondPressTicksAndWritesFalseAgainButChangesTheFlagOnce) {
    struct Case {
        const char* name;
        // A function rather than a finished card, since each card is built twice: with the
        // counting binding and with a constant one.
        std::function<AnyView(Binding<bool>)> card;
        const char* button;
    };
    const Case cases[] = {
        {"leveling", [](Binding<bool> b) { return AnyView(AlertLevelingContent(b)); }, "Leveling.Button.LevelPhone"},
        {"unsupported device", [](Binding<bool> b) { return AnyView(UnsupportedDeviceAlert(b)); }, "UnsupportedDevice.Button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlagPresenter presenter(c.card);
        TreeHost host(presenter, {358, 844});
        HapticRecorder::shared().clear();
        // The test doesn't update the host between the presses, and the button must still be found
        // for the second one.
        for (int press = 0; press < 2; ++press) EXPECT_TRUE(host.tap(*textOf(host, c.button)));
        // Lets the presenter take in the new flag before the changes are counted.
        host.update();
        EXPECT_EQ(*presenter.writes, 2);
        EXPECT_EQ(*presenter.changes, 1);
        EXPECT_EQ(HapticRecorder::shared().events().size(), 2u);

        // With a flag that stays true (the previews), a press ticks and the card stays.
        TreeHost preview(c.card(Binding<bool>::constant(true)), {358, 844});
        EXPECT_TRUE(preview.tap(*textOf(preview, c.button)));
        EXPECT_NE(textOf(preview, c.button), nullptr);
    }
}
