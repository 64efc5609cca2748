#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/CaptureFlow/Pages/PageTestSupport.hpp"
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using platform::sim::Keyframe;
using platform::sim::ScenePerson;

namespace {

// What the person sees of the page, and where the session stands.
std::string seen(PageRig& rig) {
    std::string out;
    if (rig.shown<AlertPositioningPrepareContent>()) out += "card, ";
    if (const auto* banner = rig.shown<AlertPositioningContent>()) out += "banner " + verdictName(banner->result) + ", ";
    const auto* cutout = rig.shown<CameraCutOutOverlay>();
    const char* colors[] = {"black", "green", "red"};
    out += cutout ? std::string("cut-out ") + colors[static_cast<int>(cutout->color)] : "no cut-out";
    if (!rig.shown<ViewFinder>()) out += ", no view finder";
    if (rig.shown<AnimatedProgressCheckmarkView>()) out += ", checkmark";
    return out + " | " + std::string(rawValue(rig.session->state.get())) + " " +
           std::string(rawValue(rig.session->positioningState.get()));
}

}  // namespace

// Too close while the card is up, in place from 5 s, a step aside from 6 s to 6.3 s, then in place:
// the card closes at 3 s and the step starts; each verdict colours the cut-out at once, a verdict
// held for half a second is spoken (and shown when it is not approved); the step aside never is; the
// session moves on to posing once approval has held for 3 s.
TEST(PositioningPage, FollowsAScenesVerdictsFromTheCardToTheHandOver) {
    auto aside = standing();
    aside.lateralOffset = 0.3;
    auto tooClose = standing();
    tooClose.distance = 1.8;
    PageRig rig(sceneOf({Keyframe<ScenePerson::Pose>{0, at(tooClose)},
                         {5.0, at(standing())}, {6.0, at(aside)}, {6.3, at(standing())}}));
    rig.reach(CaptureSessionState::positioning);
    rig.show(PositioningPageView(rig.sessionExpression(), rig.speech));

    const std::vector<std::pair<double, std::string>> timeline{
        {0.0, "card, cut-out black | positioning idle"},
        {2.9, "card, cut-out black | positioning idle"},
        {3.02, "cut-out black | positioning running"},
        {3.4, "cut-out red | positioning running"},
        {4.0, "banner tooClose, cut-out red | positioning running"},
        {5.4, "cut-out green, checkmark | positioning running"},
        {6.25, "cut-out red | positioning running"},
        {6.6, "cut-out green, checkmark | positioning running"},
        {9.3, "cut-out green, checkmark | positioning running"},
        {9.7, "cut-out green, checkmark | posing finished"},
    };
    for (const auto& [time, expected] : timeline) {
        rig.runUntil(time);
        EXPECT_EQ(seen(rig), expected) << "at " << time;
        if (time == 0.0) rig.host->tap(platform::Point{195, 422});  // only the countdown closes the card
    }
    expectHeard(rig.heard(), {{0.0, "Positioning.Prepare.Voice"},
                              {3.65, "DetectionError.Voice.MoveBack"},
                              {5.7, "Positioning.Voice.Complete.Message"},
                              {7.0, "Positioning.Voice.Complete.Message"}});
    // One start, when the card closed; one hand-over, right after the manager finished.
    EXPECT_NEAR(*rig.timeOf("positioningState running"), 3.0, 0.05);
    ASSERT_TRUE(rig.timeOf("positioningState finished"));
    EXPECT_NEAR(*rig.timeOf("state posing"), *rig.timeOf("positioningState finished"), 0.05);
    EXPECT_EQ(rig.session->posingState.get(), OvrixState::idle);  // handed over without starting posing
}

// Nobody in the room, then someone half out of the picture, too far away, joined by a second person,
// alone in place, and gone: each verdict that is not a failure leaves the cut-out black and, once it
// has held for half a second, is shown and spoken; while the banner is up its content follows each
// new verdict at once, and approval takes it away at once. With the voice off the page looks and
// moves the same and says nothing.
namespace {
void followEveryKindOfVerdict(bool voice) {
    auto absent = at(standing());
    absent.present = false;
    auto halfOut = standing();
    halfOut.lateralOffset = -0.8;
    auto tooFar = standing();
    tooFar.distance = 3.8;
    auto beside = standing();
    beside.lateralOffset = 0.5;
    auto scene = sceneOf({Keyframe<ScenePerson::Pose>{0, absent},
                          {5.0, at(halfOut)}, {7.0, at(tooFar)}, {9.0, at(standing())}, {12.0, absent}});
    auto second = sceneOf({Keyframe<ScenePerson::Pose>{0, absent}, {9.0, at(beside)}, {11.0, absent}});
    scene.people.push_back(second.people.front());
    PageRig rig(std::move(scene));
    rig.reach(CaptureSessionState::positioning);
    rig.speech->isEnabled = voice;
    rig.show(PositioningPageView(rig.sessionExpression(), rig.speech));

    const std::vector<std::pair<double, std::string>> timeline{
        {2.9, "card, cut-out black | positioning idle"},
        {3.5, "cut-out black | positioning running"},
        {3.7, "banner emptyFrame, cut-out black | positioning running"},
        {5.3, "banner incompleteData, cut-out black | positioning running"},
        {7.3, "banner tooFar, cut-out red | positioning running"},
        {9.3, "banner multiplePeople, cut-out black | positioning running"},
        {11.3, "cut-out green, checkmark | positioning running"},
        {12.3, "cut-out black | positioning running"},
        {12.8, "banner emptyFrame, cut-out black | positioning running"},
    };
    for (const auto& [time, expected] : timeline) {
        rig.runUntil(time);
        EXPECT_EQ(seen(rig), expected) << "at " << time;
    }
    if (voice) {
        expectHeard(rig.heard(), {{0.0, "Positioning.Prepare.Voice"},
                                  {3.6, "DetectionError.Voice.NotInFrame"},
                                  {5.65, "DetectionError.Voice.IncompleteData"},
                                  {7.65, "DetectionError.Voice.MoveClose"},
                                  {9.65, "DetectionError.Voice.MultiplePoses"},
                                  {11.65, "Positioning.Voice.Complete.Message"},
                                  {12.65, "DetectionError.Voice.NotInFrame"}});
    } else {
        EXPECT_TRUE(rig.heard().empty());
    }
}
}  // namespace

TEST(PositioningPage, ShowsAndSpeaksEveryKindOfVerdict) { followEveryKindOfVerdict(true); }

TEST(PositioningPage, LooksAndMovesTheSameWithTheVoiceOffAndSaysNothing) { followEveryKindOfVerdict(false); }
