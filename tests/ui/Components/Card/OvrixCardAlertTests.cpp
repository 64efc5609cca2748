/*
 * Drives the alert card through a tree host on a manual clock, so each animation can be stopped at
 * a chosen moment and its drawn fills, layout dump and tap results checked. The test screens own
 * the state that shows the card, and their body copies that state into a shared holder; a test
 * then sets or reads it from outside, as the presenting app would. After a change, an update lets
 * the tree take it up, and advancing the clock moves the animation. The shared log also counts
 * taps on the buttons and calls to the dismissal closure, which tells who closed the card and
 * where a tap landed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/ContainerTesting.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

using Log = PresenterLog;

// The routes to the same card: the first two go through the modifier, without and with its
// tap-to-dismiss argument, and the last places the card view itself in a stack over the button.
enum class Form { modifierDefault, modifierWithTapToDismiss, initializerDefault };

// A button filling the screen, and an alert card over it holding a text and a button.
struct AlertScreen : View<AlertScreen> {
    Form form;
    std::shared_ptr<Log> log;
    State<bool> shown;
    AlertScreen(Form f, std::shared_ptr<Log> l, bool initially = true) : form(f), log(std::move(l)), shown(initially) {}

    AnyView body() const override {
        // Hands the state out to the test, so the body must have run before log->flag is
        // dereferenced. The handle shares its value with the view: setting it from the test shows
        // or hides the card.
        log->flag = shown;
        // A lambda cannot capture a member by name; the local copy lets the closures share
        // ownership of the log without holding on to this view value.
        auto log = this->log;
        AnyView beneath = Button([log] { ++log->beneath; }, ColorView(Color::white()));
        auto content = [log] {
            return AnyView(VStack({Text::verbatim("Read me"), Button("Inside", [log] { ++log->inside; })}));
        };
        // Records the flag as it stands during the call, so a logged false proves that the flag
        // was written before the closure ran.
        auto onDismiss = [log] { log->flagAtDismiss.push_back(log->flag->get()); };
        switch (form) {
            case Form::modifierDefault: return cardAlert(beneath, shown.binding(), content, onDismiss);
            case Form::modifierWithTapToDismiss: return cardAlert(beneath, shown.binding(), true, content, onDismiss);
            case Form::initializerDefault:
                return ZStack({beneath, OvrixCardAlert(shown.binding(), OvrixCardStyle::alert, content, onDismiss)});
        }
        return beneath;
    }
};

// The insets of 47 above and 34 below leave 844 - 47 - 34 = 763 points of safe height, whose
// middle is 47 + 763 / 2 = 428.5.
TreeHost alertHost(Form form, std::shared_ptr<Log> log, bool initially = true) {
    return TreeHost(applyTheme(AlertScreen(form, std::move(log), initially), containerTheme()), {390, 844}, 1,
                         {47, 0, 34, 0});
}

}  // namespace

TEST(OvrixCardAlert, ShowsAFlagAlreadyTrueAnimatedAndHidesWhenTheCallerClearsIt) {
    ManualClock clock;
    auto log = std::make_shared<Log>();
    TreeHost host = alertHost(Form::modifierDefault, log);
    host.update();

    // Half-way through the 0.3 s ease-in-out: the backdrop half faded in, the card growing from 0.8.
    clock.advance(0.15);
    auto backdrop = drawnFills(host, kOverlayColor);
    auto card = drawnFills(host, kCardColor);
    ASSERT_EQ(backdrop.size(), 1u);
    ASSERT_EQ(card.size(), 1u);
    // Ease-in-out is symmetric, so half the time is also half the progress.
    EXPECT_NEAR(backdrop[0].opacity, 0.5, 1e-6);
    EXPECT_EQ(backdrop[0].rect, (Rect{0, 0, 390, 844}));  // under the safe areas too
    EXPECT_NEAR(card[0].opacity, 0.5, 1e-6);
    // Midway between 0.8 and 1 the scale is 0.9, which makes the 300-point card 270 wide.
    EXPECT_NEAR(card[0].rect.width(), 300 * 0.9, 1e-6);
    EXPECT_EQ(card[0].rect.center(), (Point{195, 428.5}));  // centred in the safe area

    clock.advance(0.15);
    // At rest the card with its padding is 300 + 2 * 16 = 332 wide, leaving 29 on each side of
    // 390. Its height is the content's 47.58 plus two spacers of 8, 63.58.
    EXPECT_EQ(host.dump(),
              "AlertScreen (0,47 390x763)\n"
              "  ZStack (0,47 390x763)\n"
              "    Button (0,47 390x763)\n"
              "      Opacity 1 (0,47 390x763)\n"
              "        Color rgba(1,1,1,1) (0,47 390x763)\n"
              "    OvrixCardAlert (0,47 390x763)\n"
              "      ZStack (0,47 390x763)\n"
              "        IgnoresSafeArea (0,0 390x844)\n"
              "          Color rgba(0,0,0,0.5) (0,0 390x844)\n"
              "        Padding 16 (29,380.71 332x95.58)\n"
              "          OvrixCard (45,396.71 300x63.58)\n"
              "            Padding 0 (45,396.71 300x63.58)\n"
              "              Overlay (45,396.71 300x63.58)\n"
              "                Clip (45,396.71 300x63.58)\n"
              "                  Background (45,396.71 300x63.58)\n"
              "                    CardFrame (45,396.71 300x63.58)\n"
              "                      FixedSize (157.43,396.71 75.14x63.58)\n"
              "                        HStack (157.43,396.71 75.14x63.58)\n"
              "                          VStack (157.43,396.71 75.14x63.58)\n"
              "                            Spacer (195,396.71 0x8)\n"
              "                            VStack (157.43,404.71 75.14x47.58)\n"
              "                              Text \"Read me\" (157.43,404.71 75.14x19.79)\n"
              "                              Button (169.69,432.5 50.62x19.79)\n"
              "                                Opacity 1 (169.69,432.5 50.62x19.79)\n"
              "                                  Text \"Inside\" (169.69,432.5 50.62x19.79)\n"
              "                            Spacer (195,452.29 0x8)\n"
              "                    Color rgba(0.0784,0.157,0.784,1) (45,396.71 300x63.58)\n"
              "                RoundedRectangle (45,396.71 300x63.58)\n");
    EXPECT_EQ(drawnFills(host, kCardColor)[0].rect.width(), 300);

    // Writing the state directly plays the caller closing the card, as opposed to a tap on the
    // backdrop.
    log->flag->set(false);
    host.update();
    clock.advance(0.15);
    card = drawnFills(host, kCardColor);
    ASSERT_EQ(card.size(), 1u);  // leaving: drawn, no longer in the tree
    EXPECT_NEAR(card[0].opacity, 0.5, 1e-6);
    EXPECT_NEAR(card[0].rect.width(), 300 * 0.9, 1e-6);
    EXPECT_NEAR(drawnFills(host, kOverlayColor)[0].opacity, 0.5, 1e-6);
    // The presenter stays in the tree with an empty stack of no size at the safe area's centre,
    // even while the fading card is still drawn.
    EXPECT_EQ(host.dump(),
              "AlertScreen (0,47 390x763)\n"
              "  ZStack (0,47 390x763)\n"
              "    Button (0,47 390x763)\n"
              "      Opacity 1 (0,47 390x763)\n"
              "        Color rgba(1,1,1,1) (0,47 390x763)\n"
              "    OvrixCardAlert (195,428.5 0x0)\n"
              "      ZStack (195,428.5 0x0)\n");
    clock.advance(0.15);
    host.update();
    EXPECT_TRUE(drawnFills(host, kCardColor).empty());
    EXPECT_TRUE(drawnFills(host, kOverlayColor).empty());
    EXPECT_TRUE(log->flagAtDismiss.empty());  // the caller closed it: no dismissal call
}

TEST(OvrixCardAlert, TheBackdropSwallowsTapsAndClosesTheCardOnlyWithTapToDismiss) {
    struct Case {
        std::string name;
        Form form;
        bool dismisses;
    };
    // The defaults differ: the modifier keeps the card up on a backdrop tap, the initializer
    // closes it.
    const std::vector<Case> cases{
        {"modifier, its default", Form::modifierDefault, false},
        {"modifier with tap-to-dismiss", Form::modifierWithTapToDismiss, true},
        {"initializer, its default", Form::initializerDefault, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto log = std::make_shared<Log>();
        TreeHost host = alertHost(c.form, log);
        host.update();
        // Once settled, the card spans 45 to 345 across and about 397 to 460 down, so (60, 420)
        // hits it to the left of its text and button.
        clock.advance(0.3);

        // The card and its text close nothing; its button works.
        host.tap(Point{60, 420});
        EXPECT_TRUE(host.tap(*host.findText("Inside")));
        EXPECT_EQ(log->inside, 1);
        EXPECT_TRUE(log->flag->get());

        // This point is above the card and left of it, yet within the button beneath, so a tap
        // leaking through the backdrop would be counted.
        host.tap(Point{20, 100});
        EXPECT_EQ(log->beneath, 0);  // never through the backdrop
        EXPECT_EQ(log->flag->get(), !c.dismisses);
        // onDismiss once, after the flag was written.
        EXPECT_EQ(log->flagAtDismiss, c.dismisses ? std::vector<bool>{false} : std::vector<bool>{});
        // The clock has not moved since the first tap: the view beneath must be reachable as soon
        // as the flag is false, before the fade-out has run.
        host.tap(Point{20, 100});
        EXPECT_EQ(log->beneath, c.dismisses ? 1 : 0);  // hidden: taps reach the view beneath
        EXPECT_EQ(log->flagAtDismiss.size(), c.dismisses ? 1u : 0u);
    }
}

TEST(OvrixCardAlert, AHiddenPresenterTakesNoTapAndEachShowingStartsItsContentAfresh) {
    // Its label shows its own state, so a kept state and a fresh one can be told apart by text.
    struct Counter : View<Counter> {
        State<int> taps{0};
        AnyView body() const override {
            return Button([taps = taps] { taps.set(taps.get() + 1); }, Text::verbatim("Taps " + std::to_string(*taps)));
        }
    };
    struct Screen : View<Screen> {
        std::shared_ptr<Log> log;
        State<bool> shown{false};
        explicit Screen(std::shared_ptr<Log> l) : log(std::move(l)) {}
        AnyView body() const override {
            log->flag = shown;
            return cardAlert(Button([log = log] { ++log->beneath; }, ColorView(Color::white())), shown.binding(),
                             [] { return AnyView(Counter()); }, nullptr);
        }
    };
    ManualClock clock;
    auto log = std::make_shared<Log>();
    TreeHost host(applyTheme(Screen(log), containerTheme()), {390, 844});
    // The screen's centre, where the card would lie if it were shown.
    host.tap(Point{195, 422});
    EXPECT_EQ(log->beneath, 1);
    EXPECT_TRUE(drawnFills(host, kCardColor).empty());

    log->flag->set(true);
    host.update();
    clock.advance(0.3);
    host.tap(*host.findText("Taps 0"));
    EXPECT_NE(host.findText("Taps 1"), nullptr);
    // Hiding for the full 0.3 s completes the removal, so the next showing must begin again at 0
    // rather than at the 1 reached above.
    log->flag->set(false);
    host.update();
    clock.advance(0.3);
    log->flag->set(true);
    host.update();
    EXPECT_NE(host.findText("Taps 0"), nullptr);
    // Still the one tap made while hidden; the tap on the counter did not also reach the button
    // under it.
    EXPECT_EQ(log->beneath, 1);
}

TEST(OvrixCardAlert, TheItemFormShowsUsableContentForItsItemAndATapSetsItToNil) {
    struct Note {
        std::string text;
    };
    struct Screen : View<Screen> {
        std::shared_ptr<Log> log;
        // Shared with the test and empty until the body first runs; the inner optional is the item
        // itself, where no value means no card.
        std::shared_ptr<std::optional<State<std::optional<Note>>>> itemOut;
        State<std::optional<Note>> item;
        Screen(std::shared_ptr<Log> l, std::shared_ptr<std::optional<State<std::optional<Note>>>> out)
            : log(std::move(l)), itemOut(std::move(out)) {}
        AnyView body() const override {
            *itemOut = item;
            auto log = this->log;
            // This screen leaves log->flag unset, so the closure pushes a fixed false and just the
            // number of entries counts.
            return cardAlert<Note>(
                ColorView(Color::white()), item.binding(), true, [log] { log->flagAtDismiss.push_back(false); },
                [log](const Note& note) {
                    return AnyView(VStack({Text::verbatim(note.text), Button("Inside", [log] { ++log->inside; })}));
                });
        }
    };
    ManualClock clock;
    auto log = std::make_shared<Log>();
    auto item = std::make_shared<std::optional<State<std::optional<Note>>>>();
    TreeHost host(applyTheme(Screen(log, item), containerTheme()), {390, 844});
    // Runs the body, which fills the holder that the test dereferences below.
    host.update();
    EXPECT_TRUE(drawnFills(host, kCardColor).empty());

    (*item)->set(Note{"First"});
    host.update();
    clock.advance(0.3);
    ASSERT_NE(host.findText("First"), nullptr);
    EXPECT_TRUE(host.tap(*host.findText("Inside")));  // not disabled
    EXPECT_EQ(log->inside, 1);

    (*item)->set(Note{"Second"});
    host.update();
    EXPECT_NE(host.findText("Second"), nullptr);  // the card stays up with the new content
    // With no time passed since the change, a single fill shows that the content was swapped in
    // place, not one card leaving while another arrives.
    EXPECT_EQ(drawnFills(host, kCardColor).size(), 1u);

    // The backdrop tap writes through the item's binding, clearing the optional instead of a flag.
    host.tap(Point{20, 100});
    EXPECT_FALSE((*item)->get().has_value());
    EXPECT_EQ(log->flagAtDismiss.size(), 1u);
}
