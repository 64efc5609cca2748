/*
 * Builds three kinds of banner content in a TreeHost and compares the icon, message and colours
 * found there with tables of expectations. An input's name joins allFeedbackInputs to
 * positioningExpectations, and the posing test derives its own expectations from the same table.
 * shownIcon reduces the tree to one Icon value, while textKeys and drawnTexts read the message as
 * a key and as drawn words. The replacement tests update a host, keep Tracked tokens, swap the
 * root view, update again and look the nodes up afresh, so a view's identity is checked apart from
 * its looks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ContentTesting.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Stacks.hpp"
#include "tests/ui/Components/ContainerTesting.hpp"
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"
#include "ui/Components/Icons/AnimatedErrorView.hpp"
#include "ui/Components/Icons/ArrowIconView.hpp"
#include "ui/Components/Icons/CameraIconView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedCheckmarkView.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// Direction is part of the value, so an arrow or a camera pointing the wrong way fails a
// comparison just as a wrong kind of icon does.
enum class Icon { none, error, checkmark, arrowUp, arrowDown, arrowLeft, arrowRight, cameraUp, cameraDown };

// Names the icon in failure messages and traces, where an enum class would print as a bare number.
const char* describe(Icon icon) {
    switch (icon) {
        case Icon::none: return "none";
        case Icon::error: return "error mark";
        case Icon::checkmark: return "checkmark";
        case Icon::arrowUp: return "arrow up";
        case Icon::arrowDown: return "arrow down";
        case Icon::arrowLeft: return "arrow left";
        case Icon::arrowRight: return "arrow right";
        case Icon::cameraUp: return "camera up";
        case Icon::cameraDown: return "camera down";
    }
    // Reached only by a value outside the enumerators, which would otherwise run off the end of a
    // function that must return something.
    return "?";
}

// Matches the exact type of the view a node holds. It serves as the predicate for both findAll and
// find, so an icon type left out here is neither counted nor tracked.
bool isIcon(Node& n) {
    const auto& type = n.view().type();
    return type == typeid(AnimatedErrorView) || type == typeid(AnimatedCheckmarkView) ||
           type == typeid(ArrowIconView) || type == typeid(CameraIconView);
}

// The icon views in the tree (at most one is expected) and what the first shows.
Icon shownIcon(TreeHost& host, std::size_t* count = nullptr) {
    auto icons = host.findAll(isIcon);
    // Written before the early return, so a caller also gets a count of 0 when there is no icon.
    if (count) *count = icons.size();
    if (icons.empty()) return Icon::none;
    const AnyView& view = icons.front()->view();
    // as gives a null pointer when the view is of another type, so these tests run down the types
    // that isIcon admits until one fits.
    if (view.as<AnimatedErrorView>()) return Icon::error;
    if (view.as<AnimatedCheckmarkView>()) return Icon::checkmark;
    if (const auto* arrow = view.as<ArrowIconView>()) {
        switch (*arrow->arrow) {
            case Arrow::up: return Icon::arrowUp;
            case Arrow::down: return Icon::arrowDown;
            case Arrow::left: return Icon::arrowLeft;
            case Arrow::right: return Icon::arrowRight;
        }
    }
    // The other three types have returned by now, so the view must be a CameraIconView and the
    // pointer is not null. A type added to isIcon needs its own branch above this line, or it
    // would be dereferenced as a camera here.
    return *view.as<CameraIconView>()->direction == CameraIconView::Direction::up ? Icon::cameraUp : Icon::cameraDown;
}

// The disc an icon stands on, in the theme's colours.
std::optional<Color> discColor(Icon icon, const OvrixThemeConfiguration& theme) {
    switch (icon) {
        // No icon means no disc, and the empty optional lets the caller skip its search for a
        // fill.
        case Icon::none: return std::nullopt;
        case Icon::error: return theme.errorColor();
        case Icon::checkmark: return theme.successColor();
        // The four arrows and the two cameras share the neutral background; only the error mark
        // and the checkmark have colours of their own.
        default: return theme.iconBackgroundColor();
    }
}

// One row of the table: the icon and the localization key of the message that belong together for
// an input.
struct Expected {
    Icon icon;
    const char* key;  // nullptr: no message
};

// What the positioning banner shows for each input, by the input's name.
const std::map<std::string, Expected>& positioningExpectations() {
    // Built once, on the first call, and returned by reference. The keys must match the names from
    // allFeedbackInputs letter for letter, including the raw value inside failed(...), because the
    // tests look them up with at, which throws on a missing name. Two rows may share an icon and
    // differ in words: cameraTooHigh and emptySpaceTop both give cameraDown. The horizontal arrows
    // point where the person should go, so tooFarLeft gives arrowRight.
    static const std::map<std::string, Expected> expected{
        {"none", {Icon::none, nullptr}},
        {"emptyFrame", {Icon::error, "DetectionError.Text.NotInFrame"}},
        {"incompleteData", {Icon::error, "DetectionError.Text.IncompleteData"}},
        {"multiplePeople", {Icon::error, "DetectionError.Text.MultiplePoses"}},
        {"approved", {Icon::checkmark, "Positioning.Text.Complete.Message"}},
        {"failed(tooFar)", {Icon::arrowDown, "DetectionError.Text.MoveClose"}},
        {"failed(tooClose)", {Icon::arrowUp, "DetectionError.Text.MoveBack"}},
        {"failed(tooFarLeft)", {Icon::arrowRight, "DetectionError.Text.MoveRight"}},
        {"failed(tooFarRight)", {Icon::arrowLeft, "DetectionError.Text.MoveLeft"}},
        {"failed(backward)", {Icon::error, "DetectionError.Text.FaceForward"}},
        {"failed(cameraTooHigh)", {Icon::cameraDown, "DetectionError.Text.CameraTooHigh"}},
        {"failed(cameraTooLow)", {Icon::cameraUp, "DetectionError.Text.CameraTooLow"}},
        {"failed(emptySpaceTop)", {Icon::cameraDown, "DetectionError.Text.EmptySpaceTop"}},
        {"failed(emptySpaceBottom)", {Icon::cameraUp, "DetectionError.Text.EmptySpaceBottom"}},
        {"failed(notUpright)", {Icon::error, "DetectionError.Text.notUpright"}},
        {"failed(badLegPose)", {Icon::error, "DetectionError.Text.badLegPose"}},
        {"failed(badArmPose)", {Icon::error, "DetectionError.Text.badArmPose"}},
        {"failed(rightArmRaised)", {Icon::error, "DetectionError.Text.rightArmRaised"}},
        {"failed(leftArmRaised)", {Icon::error, "DetectionError.Text.leftArmRaised"}},
        {"failed(rightArmTooHigh)", {Icon::error, "DetectionError.Text.rightArmTooHigh"}},
        {"failed(leftArmTooHigh)", {Icon::error, "DetectionError.Text.leftArmTooHigh"}},
        {"failed(rightArmTooLow)", {Icon::error, "DetectionError.Text.rightArmTooLow"}},
        {"failed(leftArmTooLow)", {Icon::error, "DetectionError.Text.leftArmTooLow"}},
        {"failed(badArmAlignment)", {Icon::error, "DetectionError.Text.badArmAlignment"}},
    };
    return expected;
}

// Banner width in the flow: the screen less the banner's and the container's paddings.
constexpr Size kBanner{358, 500};

}  // namespace

TEST(AlertPositioningContent, GivesEachOfTheTwentyFourInputsItsIconInTheThemesColoursAboveItsMessage) {
    const auto expected = positioningExpectations();
    const auto theme = OvrixThemeConfiguration::defaultValue();
    // Readable on the card in both appearances: the platform's label colour is not the card's own.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The banner text takes the default foreground, so if that equalled the card's background
        // in an appearance the message would vanish there.
        EXPECT_NE(inScheme(scheme).foregroundColorOrDefault(), theme.backgroundColor().resolved(scheme));
    }

    const auto inputs = allFeedbackInputs();
    // Five fixed inputs and 19 failures make 24. A failure added before badArmAlignment makes 25
    // and stops the test here, before the lookup below throws on a name the table lacks.
    ASSERT_EQ(inputs.size(), 24u);
    for (const auto& input : inputs) {
        // Throws if the table has no row for this input, so a name can't be passed over silently.
        const Expected& want = expected.at(input.name);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(input.name + (scheme == ColorScheme::dark ? " dark" : " light"));
            // This clock is never advanced, and as it is declared before the host it is destroyed
            // after it.
            ManualClock clock;
            TreeHost host(AlertPositioningContent(input.value), kBanner);
            // The appearance is set before anything is read, so the colours below are those
            // resolved for this scheme.
            host.setEnvironment(inScheme(scheme));

            std::size_t icons = 0;
            EXPECT_EQ(shownIcon(host, &icons), want.icon) << describe(shownIcon(host));
            // shownIcon looks only at the first icon, so the count is what catches a second one
            // drawn beside it.
            EXPECT_EQ(icons, want.icon == Icon::none ? 0u : 1u);
            // Looks for at least one fill in the disc's colour as resolved for this scheme. With
            // no icon the optional is empty and nothing is searched.
            if (auto disc = discColor(want.icon, theme)) {
                EXPECT_FALSE(drawnFills(host, disc->resolved(scheme)).empty());
            }

            // Without a message there must be neither a Text node nor drawn text, so a node with
            // blank words would fail as well. The continue goes on to the other appearance, not to
            // the next input.
            if (!want.key) {
                EXPECT_TRUE(textKeys(host).empty());
                EXPECT_TRUE(drawnTexts(host).empty());
                continue;
            }
            EXPECT_EQ(textKeys(host), std::vector<std::string>{want.key});
            const auto texts = drawnTexts(host);
            // An assertion rather than an expectation, because texts[0] is read next and would be
            // out of range on an empty list.
            ASSERT_EQ(texts.size(), 1u);
            // The English words of the key, never the key itself.
            EXPECT_EQ(texts[0].text, localizedString(want.key));
            // The comparison above would also pass if the lookup handed the key back for an
            // unknown entry; this one rules that out.
            EXPECT_NE(texts[0].text, want.key);
            // It sets no colour: the platform's label colour, as nobody chose one.
            EXPECT_EQ(texts[0].color, inScheme(scheme).foregroundColorOrDefault());
        }
    }
}

// Of the 24 inputs, 22 show a message here; none and approved leave the key empty and must take up
// no room.
TEST(AlertPosingContent, ShowsTheVerdictsOwnMessageOrNothingForNoVerdictAndForApproval) {
    for (const auto& input : allFeedbackInputs()) {
        SCOPED_TRACE(input.name);
        // The positioning banner's words, except for an approval.
        std::optional<std::string> key;
        // The pointer is null for none, and approved is excluded by name, so the key stays empty
        // for exactly those two inputs.
        if (const char* positioningKey = positioningExpectations().at(input.name).key; positioningKey && input.name != "approved") {
            key = positioningKey;
        }
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            TreeHost host(AlertPosingContent(input.value), kBanner);
            host.setEnvironment(inScheme(scheme));
            EXPECT_EQ(shownIcon(host), Icon::none);
            // The column is expected even when it has no message, so it is found first and then
            // measured.
            Node* column = host.findType<VStack>();
            ASSERT_NE(column, nullptr);
            if (!key) {
                // Only the padding is left.
                EXPECT_EQ(column->frame().size, (Size{0, 0}));
                EXPECT_TRUE(drawnTexts(host).empty());
                continue;
            }
            EXPECT_EQ(textKeys(host), std::vector<std::string>{*key});
            const auto texts = drawnTexts(host);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, localizedString(*key));
            EXPECT_NE(texts[0].text, *key);
            // It sets no colour: the platform's label colour, as nobody chose one.
            EXPECT_EQ(texts[0].color, inScheme(scheme).foregroundColorOrDefault());
        }
    }
    // The approved verdict's own key is the positioning message; the posing banner never shows it.
    EXPECT_EQ(localizedText(DetectionFeedback::approved()).key(), "Positioning.Text.Complete.Message");
}

namespace {

// Gives a failure as an optional verdict, the type of the from and to columns in the tables below.
std::optional<DetectionFeedback> failed(DetectionFailure failure) { return DetectionFeedback::failed(failure); }

// Null when the tree has no text. Tracked takes a null node, and isStill then answers false.
Node* firstText(TreeHost& host) { return host.findType<Text>(); }

}  // namespace

// A new verdict keeps the icon only within its branch (the stance failures share one); the message
// stays as long as the kind of verdict does. A new icon view shows its own direction.
TEST(AlertPositioningContent, KeepsOrReplacesItsIconAndMessageByTheBranchOfTheVerdict) {
    struct Case {
        std::optional<DetectionFeedback> from, to;
        // Kept means the same view identity before and after the change, not merely the same
        // picture.
        bool iconKept, messageKept;
        Icon iconAfter;
    };
    // The rows separate identity from looks. From backward to notUpright the icon is an error mark
    // both times, yet it must be replaced, because the two come from different branches;
    // cameraTooHigh to emptySpaceTop does the same with the camera. From backward to emptyFrame
    // the message goes too, since a failure gives way to another kind of verdict. From emptyFrame
    // to multiplePeople both views stay and only the words change.
    const Case cases[] = {
        {DetectionFeedback::emptyFrame(), DetectionFeedback::multiplePeople(), true, true, Icon::error},
        {failed(DetectionFailure::notUpright), failed(DetectionFailure::badArmPose), true, true, Icon::error},
        {failed(DetectionFailure::tooFar), failed(DetectionFailure::tooClose), false, true, Icon::arrowUp},
        {failed(DetectionFailure::cameraTooHigh), failed(DetectionFailure::cameraTooLow), false, true, Icon::cameraUp},
        {failed(DetectionFailure::cameraTooHigh), failed(DetectionFailure::emptySpaceTop), false, true, Icon::cameraDown},
        {failed(DetectionFailure::backward), failed(DetectionFailure::notUpright), false, true, Icon::error},
        {failed(DetectionFailure::backward), DetectionFeedback::emptyFrame(), false, false, Icon::error},
        {DetectionFeedback::approved(), DetectionFeedback::approved(), true, true, Icon::checkmark},
        {DetectionFeedback::approved(), failed(DetectionFailure::tooFarLeft), false, false, Icon::arrowRight},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        TreeHost host(AlertPositioningContent(c.from), kBanner);
        host.update();
        // Tracked holds a weak pointer to the node's token, so watching a view doesn't keep it
        // alive, and a view that has gone counts as replaced.
        const auto icon = Tracked::of(host.find(isIcon));
        const auto message = Tracked::of(firstText(host));
        host.setRootView(AlertPositioningContent(c.to));
        host.update();
        SCOPED_TRACE(describe(c.iconAfter));
        // The node is looked up again after the swap; only the token is carried across, as the
        // earlier Node pointer may no longer be valid.
        EXPECT_EQ(icon.isStill(host.find(isIcon)), c.iconKept);
        EXPECT_EQ(message.isStill(firstText(host)), c.messageKept);
        // Checks the picture as well, because a replaced view could still show the old direction
        // and a kept one could show the wrong icon.
        EXPECT_EQ(shownIcon(host), c.iconAfter);
    }
}

TEST(AlertPosingContent, KeepsItsTextWithinAKindOfVerdictAndReplacesItAcrossKinds) {
    struct Case {
        std::optional<DetectionFeedback> from, to;
        bool kept;
    };
    // Two failures keep the text even where the positioning banner would change its icon, as
    // tooFar to badArmPose does. From emptyFrame to a failure the kind changes, so the text is
    // replaced although both have a message.
    const Case cases[] = {
        {failed(DetectionFailure::tooFar), failed(DetectionFailure::badArmPose), true},
        {DetectionFeedback::emptyFrame(), DetectionFeedback::multiplePeople(), true},
        {DetectionFeedback::emptyFrame(), failed(DetectionFailure::tooFar), false},
    };
    for (const auto& c : cases) {
        TreeHost host(AlertPosingContent(c.from), kBanner);
        host.update();
        const auto text = Tracked::of(firstText(host));
        host.setRootView(AlertPosingContent(c.to));
        host.update();
        EXPECT_EQ(text.isStill(firstText(host)), c.kept);
    }
    // Going from a failure to an approval takes the message out of the tree, rather than leaving
    // the old words or showing the approval's.
    TreeHost host(AlertPosingContent(failed(DetectionFailure::tooFar)), kBanner);
    host.setRootView(AlertPosingContent(DetectionFeedback::approved()));
    EXPECT_TRUE(textKeys(host).empty());
}

TEST(BannerTiltContent, ShowsTheVerdictAtHandFromItsFirstFrameAndOnlyVerticalArrows) {
    struct Case {
        const char* name;
        // The row holds a finished banner because there are two ways to make one: forLevel, which
        // picks arrow and key from a level, and the constructor, which takes them directly.
        BannerTiltContent banner;
        Icon icon;
        const char* key;
    };
    // Left and right are expected as arrowUp, so no sideways arrow appears. The level row has a
    // message but no arrow.
    const Case cases[] = {
        {"backwards", BannerTiltContent::forLevel(MotionDetector::Level::backwards), Icon::arrowDown, "Leveling.AwayFromYou"},
        {"forwards", BannerTiltContent::forLevel(MotionDetector::Level::forwards), Icon::arrowUp, "Leveling.TowardsYou"},
        {"level", BannerTiltContent::forLevel(MotionDetector::Level::level), Icon::none, "Leveling.Level"},
        {"left", BannerTiltContent(Arrow::left, "Leveling.Level"), Icon::arrowUp, "Leveling.Level"},
        {"right", BannerTiltContent(Arrow::right, "Leveling.Level"), Icon::arrowUp, "Leveling.Level"},
        {"empty key", BannerTiltContent(Arrow::down, ""), Icon::arrowDown, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TreeHost host(c.banner, kBanner);
        // Read straight after construction, with no update by the test in between, so an icon that
        // arrived only on a later frame would fail.
        EXPECT_EQ(shownIcon(host), c.icon);
        // The message is there from the first frame, also for the empty key.
        EXPECT_EQ(textKeys(host), std::vector<std::string>{c.key});
        if (*c.key) {
            EXPECT_NE(localizedString(c.key), c.key);
        }
    }
}

TEST(BannerTiltContent, ReplacesItsArrowAcrossBranchesAndKeepsItBetweenLeftAndRight) {
    struct Case {
        std::optional<Arrow> from, to;
        bool kept;
    };
    // Left to right keeps the view because both fall in one branch. Up to left replaces it even
    // though both draw an upward arrow, so the branch decides and not the picture.
    const Case cases[] = {
        {Arrow::up, Arrow::down, false},
        {Arrow::left, Arrow::right, true},
        {Arrow::up, Arrow::left, false},
        {Arrow::down, Arrow::down, true},
    };
    for (const auto& c : cases) {
        TreeHost host(BannerTiltContent(c.from, "Leveling.Level"), kBanner);
        host.update();
        const auto icon = Tracked::of(host.find(isIcon));
        const auto text = Tracked::of(firstText(host));
        host.setRootView(BannerTiltContent(c.to, "Leveling.TowardsYou"));
        host.update();
        EXPECT_EQ(icon.isStill(host.find(isIcon)), c.kept);
        // The message key changes in each row, yet the text must stay the same view, whatever
        // happens to the arrow.
        EXPECT_TRUE(text.isStill(firstText(host)));
    }
    // From no arrow, one comes in.
    TreeHost host(BannerTiltContent(std::nullopt, "Leveling.Level"), kBanner);
    // The level banner has no arrow, so this is the step from level to tilted: there is no earlier
    // icon to keep, and one must appear.
    host.setRootView(BannerTiltContent(Arrow::up, "Leveling.TowardsYou"));
    EXPECT_EQ(shownIcon(host), Icon::arrowUp);
}
