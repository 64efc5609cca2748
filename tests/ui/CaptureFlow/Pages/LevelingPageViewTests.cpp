#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PageTestSupport.hpp"
#include "platform/haptics/HapticRecorder.hpp"
#include "ui/CaptureFlow/Pages/LevelView.hpp"
#include "ui/CaptureFlow/Pages/LevelingPageView.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Level/LevelBar.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

namespace {

// A phone whose tilt jumps at the given times (seconds, degrees leaning back), with the camera refused
// so that only the motion sensor feeds the capture.
sim::Scene tiltScene(const std::vector<std::pair<double, double>>& tilts) {
    sim::Scene scene;
    scene.name = "tilts";
    scene.permission = sim::ScenePermission::denied;
    std::vector<sim::Keyframe<sim::Vector3>> keyframes;
    for (const auto& [time, degrees] : tilts) {
        keyframes.push_back({time, sim::gravityForTilt(degrees), sim::Interpolation::hold});
    }
    scene.gravity = sim::Track<sim::Vector3>(std::move(keyframes));
    return scene;
}

// Level haptics (the success notification) played so far.
int levelHaptics() {
    int count = 0;
    for (const auto& event : haptics::HapticRecorder::shared().events()) {
        count += event.kind == haptics::HapticKind::notification &&
                 event.notification == haptics::NotificationFeedbackType::success;
    }
    return count;
}

// What the leveling page shows, read from its views.
struct Seen {
    bool card = false;
    bool banner = false;
    std::optional<Arrow> arrow;
    std::string message;
    double barOffset = 0;  // the bar's centre below the middle of the page, where the view places it
    bool good = false;
    bool notLevelLabel = false;
    bool checkmark = false;
};

Seen look(PageRig& phone) {
    Seen seen;
    TreeHost& host = *phone.host;
    seen.card = host.findType<AlertLevelingContent>() != nullptr;
    if (Node* banner = host.findType<BannerTiltContent>()) {
        seen.banner = true;
        seen.arrow = banner->view().as<BannerTiltContent>()->direction;
        seen.message = banner->view().as<BannerTiltContent>()->message.key();
    }
    Node* bar = host.findType<LevelBar>();
    Node* view = host.findType<LevelView>();
    if (bar && view) {
        const Rect page = view->frame();
        seen.barOffset =
            LevelView::barCentre(page.height(), view->view().as<LevelView>()->adjustedVerticalRotation()) -
            page.height() / 2;
        seen.good = bar->view().as<LevelBar>()->state == LevelState::good;
    }
    seen.notLevelLabel = drawsText(host, "NOT LEVEL");
    seen.checkmark = host.findType<AnimatedProgressCheckmarkView>() != nullptr;
    return seen;
}

// A text as one frame draws it: its lines, its box and the clip around it, in the page's points.
struct DrawnText {
    int lines = 0;
    Rect box;
    std::optional<Rect> clip;
};

// Every text reading `string` in a recorded frame.
std::vector<DrawnText> drawnTexts(const DisplayList& list, const std::string& string) {
    std::vector<AffineTransform> transforms{AffineTransform::identity()};
    std::vector<std::optional<Rect>> clips{std::nullopt};
    std::vector<DrawnText> found;
    for (const DisplayItem& item : list.items()) {
        using Kind = DisplayItem::Kind;
        switch (item.kind) {
            case Kind::pushTransform:
                transforms.push_back(item.transform.concatenating(transforms.back()));
                clips.push_back(clips.back());
                break;
            case Kind::pushClip: {
                Rect clip = item.path.boundingRect().applying(transforms.back());
                if (const auto& outer = clips.back()) {
                    const double x0 = std::max(clip.minX(), outer->minX()), y0 = std::max(clip.minY(), outer->minY());
                    const double x1 = std::min(clip.maxX(), outer->maxX()), y1 = std::min(clip.maxY(), outer->maxY());
                    clip = Rect(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
                }
                transforms.push_back(transforms.back());
                clips.push_back(clip);
                break;
            }
            case Kind::pushLayer:
            case Kind::pushShadow:
            case Kind::pushProjection:
            case Kind::pushMask:
                transforms.push_back(transforms.back());
                clips.push_back(clips.back());
                break;
            case Kind::pop:
                transforms.pop_back();
                clips.pop_back();
                break;
            case Kind::text:
                if (item.text->text() == string) {
                    found.push_back({item.text->lineCount(),
                                     Rect(item.origin, item.text->size()).applying(transforms.back()), clips.back()});
                }
                break;
            default: break;
        }
    }
    return found;
}

}  // namespace

// The page on a capture that starts at once, its card closed at 1 s, on a phone leaning back, then
// forwards, then level with one short excursion. The session leaves leveling by itself 3 s after the
// last return to level (verdicts come a motion update and a 0.1 s debounce after the tilt).
TEST(LevelingPage, FollowsATiltingPhoneFromTheCardToTheEndOfTheStep) {
    PageRig phone(tiltScene({{0, 8}, {1.51, -5}, {3.01, 0}, {4.01, 5}, {4.61, 0}}));
    haptics::HapticRecorder::shared().clear();
    phone.show(LevelingPageView(phone.sessionExpression()));
    phone.reach(S::leveling);

    using L = OvrixState;
    struct Row {
        double time;
        bool card, banner;
        std::optional<Arrow> arrow;
        std::string message;
        double barOffset;
        bool good, checkmark;
        L levelState;
        S state;
        int haptics;
    };
    const Row rows[] = {
        // Before the card closes the step has not started: the bar rests in the middle, in the bad
        // colour of the session's first verdict, and the hidden banner already took that verdict.
        {0.5, true, false, Arrow::down, "Leveling.AwayFromYou", 0, false, false, L::idle, S::leveling, 0},
        {1.2, false, true, Arrow::down, "Leveling.AwayFromYou", 72, false, false, L::running, S::leveling, 0},
        {2.0, false, true, Arrow::up, "Leveling.TowardsYou", -45, false, false, L::running, S::leveling, 0},
        {3.5, false, true, std::nullopt, "Leveling.Level", 0, true, true, L::running, S::leveling, 1},
        {4.5, false, true, Arrow::down, "Leveling.AwayFromYou", 45, false, false, L::running, S::leveling, 1},
        {5.5, false, true, std::nullopt, "Leveling.Level", 0, true, true, L::running, S::leveling, 2},
        {7.7, false, true, std::nullopt, "Leveling.Level", 0, true, true, L::running, S::leveling, 2},
        // Level for 3 s: the manager finishes, the checkmark goes, the session moves on without
        // starting positioning; the banner stays.
        {8.0, false, true, std::nullopt, "Leveling.Level", 0, true, false, L::finished, S::positioning, 2},
    };
    for (const Row& row : rows) {
        if (row.time > 1 && phone.now() < 1) {
            phone.runUntil(1.0);
            ASSERT_TRUE(phone.tapText("Leveling.Button.LevelPhone"));
        }
        phone.runUntil(row.time);
        SCOPED_TRACE(row.time);
        const Seen seen = look(phone);
        EXPECT_EQ(seen.card, row.card);
        EXPECT_EQ(seen.banner, row.banner);
        if (seen.banner) {
            EXPECT_EQ(seen.arrow, row.arrow);
            EXPECT_EQ(seen.message, row.message);
        }
        EXPECT_DOUBLE_EQ(seen.barOffset, row.barOffset);
        EXPECT_EQ(seen.good, row.good);
        EXPECT_EQ(seen.notLevelLabel, !row.good);
        EXPECT_EQ(seen.checkmark, row.checkmark);
        EXPECT_EQ(phone.session->levelState.get(), row.levelState);
        EXPECT_EQ(phone.session->state.get(), row.state);
        EXPECT_EQ(levelHaptics(), row.haptics);
    }
    EXPECT_EQ(phone.session->positioningState.get(), OvrixState::idle);
    EXPECT_TRUE(phone.heard().empty());
}

// Closing the card asks for the first step only of a capture that was started: on a session nobody
// started, nothing moves and no step runs, so no tilt is measured and the banner shows nothing.
TEST(LevelingPage, ClosingTheCardOfACaptureThatWasNeverStartedStartsNothing) {
    PageRig phone(tiltScene({{0, 0}}));
    phone.show(LevelingPageView(phone.sessionExpression()));
    phone.runUntil(0.5);
    ASSERT_TRUE(phone.tapText("Leveling.Button.LevelPhone"));
    phone.runUntil(2.0);
    EXPECT_FALSE(look(phone).card);
    EXPECT_FALSE(look(phone).banner);
    EXPECT_EQ(phone.session->state.get(), S::idle);
    EXPECT_EQ(phone.session->levelState.get(), OvrixState::idle);
}

// The banner shows measured tilt only: nothing until the step has read the phone, then that reading
// from its first frame (never the detector's starting value, leaning back), and each change after.
// The page comes on screen after the session's first verdict, as it does behind the volume check, so
// the session holds that starting value when the card closes. Looked at every motion update.
TEST(LevelingPage, TheBannerShowsOnlyMeasuredTiltFromItsFirstFrame) {
    using Level = MotionDetector::Level;
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> tilts;  // scene time, 0.5 s ahead of the page's
        Level before, after;                          // the tilt before and after 2 s
    };
    const Case cases[] = {
        {"held level", {{0, 0}}, Level::level, Level::level},
        {"held forwards", {{0, -5}}, Level::forwards, Level::forwards},
        {"held back", {{0, 8}}, Level::backwards, Level::backwards},
        {"level, then back", {{0, 0}, {2.5, 8}}, Level::level, Level::backwards},
        {"forwards, then level", {{0, -5}, {2.5, 0}}, Level::forwards, Level::level},
        {"back, then forwards", {{0, 8}, {2.5, -5}}, Level::backwards, Level::forwards},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig phone(tiltScene(c.tilts));
        phone.clock().advance(0.5);
        phone.clock().runUntilIdle();
        phone.show(LevelingPageView(phone.sessionExpression()));
        phone.reach(S::leveling);
        phone.runUntil(1.0);
        ASSERT_EQ(phone.session->levelResult.get(), Level::backwards) << "the detector's starting value";
        ASSERT_TRUE(phone.tapText("Leveling.Button.LevelPhone"));

        std::optional<double> firstFrame;
        Seen seen;
        for (; phone.now() < 3.0; phone.runUntil(phone.now() + GatedMotion::kUpdateInterval)) {
            seen = look(phone);
            if (!seen.banner) {
                EXPECT_FALSE(firstFrame) << "hidden again at " << phone.now();
                continue;
            }
            if (!firstFrame) firstFrame = phone.now();
            if (phone.now() < 2.0) {
                const BannerTiltContent expected = BannerTiltContent::forLevel(c.before);
                EXPECT_EQ(seen.arrow, expected.direction) << "at " << phone.now();
                EXPECT_EQ(seen.message, expected.message.key()) << "at " << phone.now();
            }
        }
        // The step starts a turn after the card closes; its first reading comes an update later and
        // passes the 0.1 s debounce.
        ASSERT_TRUE(firstFrame);
        EXPECT_GT(*firstFrame, 1.1);
        EXPECT_LT(*firstFrame, 1.2);
        const BannerTiltContent expected = BannerTiltContent::forLevel(c.after);
        EXPECT_EQ(seen.arrow, expected.direction);
        EXPECT_EQ(seen.message, expected.message.key());
    }
}

// Frame by frame (every motion update) through the banner's change from level to forwards, as the
// card grows to take the arrow: the message is drawn in the lines it has at rest, whole inside the
// card, in every frame.
TEST(LevelingPage, TheBannersMessageIsDrawnWholeWhileTheBannerChanges) {
    PageRig phone(tiltScene({{0, 0}, {2.0, -6}}));
    phone.show(LevelingPageView(phone.sessionExpression()));
    phone.reach(S::leveling);
    phone.runUntil(1.0);
    ASSERT_TRUE(phone.tapText("Leveling.Button.LevelPhone"));
    phone.runUntil(1.9);
    ASSERT_EQ(look(phone).message, "Leveling.Level");

    const std::string message = stringValue(LocalizedStringKey("Leveling.TowardsYou"));
    std::vector<std::pair<double, DrawnText>> frames;
    while (phone.now() < 3.0) {
        phone.runUntil(phone.now() + GatedMotion::kUpdateInterval);
        for (const DrawnText& text : drawnTexts(phone.host->record(), message)) frames.push_back({phone.now(), text});
    }
    ASSERT_EQ(look(phone).message, "Leveling.TowardsYou");
    const std::vector<DrawnText> atRest = drawnTexts(phone.host->record(), message);
    ASSERT_EQ(atRest.size(), 1u);
    ASSERT_GT(frames.size(), 10u);
    for (const auto& [time, text] : frames) {
        SCOPED_TRACE("at " + std::to_string(time));
        EXPECT_EQ(text.lines, atRest[0].lines);
        ASSERT_TRUE(text.clip);
        EXPECT_GE(text.box.minY(), text.clip->minY() - 0.5);
        EXPECT_LE(text.box.maxY(), text.clip->maxY() + 0.5) << "cut at the card's edge";
    }
}
