#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/CaptureFlow/Pages/PageTestSupport.hpp"
#include "ui/CaptureFlow/Pages/PosingPageView.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using platform::sim::Keyframe;
using platform::sim::ScenePerson;

namespace {

// What the person sees of the page, and where the session stands.
std::string seen(PageRig& rig) {
    std::vector<std::string> parts;
    if (rig.shown<AlertPosingPrepareContent>()) parts.push_back("card");
    if (const auto* banner = rig.shown<AlertPosingContent>()) parts.push_back("banner " + verdictName(banner->result));
    if (rig.shown<AnimatedProgressCheckmarkView>()) parts.push_back("checkmark");
    std::string out = parts.empty() ? "nothing" : parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) out += ", " + parts[i];
    return out + " | " + std::string(rawValue(rig.session->state.get())) + " " +
           std::string(rawValue(rig.session->posingState.get()));
}

}  // namespace

// Arms hanging until 6.5 s, the stance until 7.3 s, arms raised high for 0.3 s, then the stance again:
// the card closes at 4 s and the step starts at once; the failure that holds is spoken and shown as
// text, approval is shown only by the checkmark and said by nobody, the short raise neither; the
// session moves on to recording once the stance has held for 3 s.
TEST(PosingPage, FollowsAScenesVerdictsFromTheCardToTheHandOver) {
    PageRig rig(sceneOf({Keyframe<ScenePerson::Pose>{0, at(standing(6, 2))},
                         {6.5, at(standing())}, {7.3, at(standing(60, 6))}, {7.6, at(standing())}}));
    rig.reach(CaptureSessionState::posing);
    rig.show(PosingPageView(rig.sessionExpression(), rig.speech));

    const std::vector<std::pair<double, std::string>> timeline{
        {0.0, "card | posing idle"},
        {3.9, "card | posing idle"},
        {4.1, "nothing | posing running"},
        {4.8, "banner rightArmTooLow | posing running"},
        {6.8, "checkmark | posing running"},
        {7.6, "nothing | posing running"},
        {7.9, "checkmark | posing running"},
        {10.6, "checkmark | posing running"},
        {10.9, "checkmark | recording finished"},
    };
    for (const auto& [time, expected] : timeline) {
        rig.runUntil(time);
        EXPECT_EQ(seen(rig), expected) << "at " << time;
    }
    expectHeard(rig.heard(), {{0.0, "Posing.Prepare.Voice"}, {4.6, "DetectionError.Voice.rightArmTooLow"}});
    EXPECT_NEAR(*rig.timeOf("posingState running"), 4.0, 0.05);
    ASSERT_TRUE(rig.timeOf("posingState finished"));
    EXPECT_NEAR(*rig.timeOf("state recording"), *rig.timeOf("posingState finished"), 0.05);
    EXPECT_EQ(rig.session->recordingState.get(), OvrixState::idle);  // handed over without starting the recording
}

// Arms hanging, then raised too high while the banner is up, the stance, feet together within the
// 3 s of approval, the stance again: the banner's text follows the new failure at once and its prompt
// comes half a second later; the failure after approval takes the checkmark away at once and is
// shown and spoken once it holds; the next approval brings the checkmark back, and none is spoken.
TEST(PosingPage, FollowsAFailureReplacingAnotherAndOneThatEndsAnApproval) {
    PageRig rig(sceneOf({Keyframe<ScenePerson::Pose>{0, at(standing(6, 2))}, {6.0, at(standing(60, 6))},
                         {7.5, at(standing())}, {9.0, at(standing(22, 0))}, {10.0, at(standing())}}));
    rig.reach(CaptureSessionState::posing);
    rig.show(PosingPageView(rig.sessionExpression(), rig.speech));

    const std::vector<std::pair<double, std::string>> timeline{
        {4.8, "banner rightArmTooLow | posing running"},
        {6.3, "banner rightArmTooHigh | posing running"},
        {7.8, "checkmark | posing running"},
        {9.3, "nothing | posing running"},
        {9.8, "banner badLegPose | posing running"},
        {10.3, "checkmark | posing running"},
    };
    for (const auto& [time, expected] : timeline) {
        rig.runUntil(time);
        EXPECT_EQ(seen(rig), expected) << "at " << time;
    }
    expectHeard(rig.heard(), {{0.0, "Posing.Prepare.Voice"},
                              {4.65, "DetectionError.Voice.rightArmTooLow"},
                              {6.65, "DetectionError.Voice.rightArmTooHigh"},
                              {9.65, "DetectionError.Voice.badLegPose"}});
}
