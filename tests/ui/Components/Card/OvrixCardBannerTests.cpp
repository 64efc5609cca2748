/*
 * Drives the card banner through its flag form, its item form and its direct initializer, with a
 * ManualClock in place of real time. The screen under test and the test share a PresenterLog: body
 * stores its State there, and the closures count taps and record dismissals. A test therefore
 * calls host.update() first, then advances the clock, and only then reads fills, frames or the
 * log. The slide, the tap rules and the order of clearing and calling back are each checked
 * against a card at rest 0.3 s after it appears.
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
#include "ui/Components/Card/OvrixCardBanner.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// Picks which call body makes. The two default forms leave tap-to-dismiss unstated, so they
// exercise the library's own defaults.
enum class Form { modifierDefault, modifierWithTapToDismiss, initializerDefault, bottomModifier };

// A button filling the screen, and a banner over it holding a text and a button.
struct BannerScreen : View<BannerScreen> {
    Form form;
    std::shared_ptr<PresenterLog> log;
    State<bool> shown{true};
    BannerScreen(Form f, std::shared_ptr<PresenterLog> l) : form(f), log(std::move(l)) {}

    AnyView body() const override {
        // Hands the State to the test, which reads and clears the flag through it. The optional is
        // empty until body has run, so log->flag must not be dereferenced before the first update.
        log->flag = shown;
        // The local copy lets the closures below capture the shared_ptr by value instead of
        // `this`, so they do not depend on how long this view value lives.
        auto log = this->log;
        AnyView beneath = Button([log] { ++log->beneath; }, ColorView(Color::white()));
        auto content = [log] {
            return AnyView(HStack({Text::verbatim("Move back"), Button("Inside", [log] { ++log->inside; })}));
        };
        // Stores the flag as it stands when the callback runs, which is how a test can tell
        // whether clearing came before or after onDismiss.
        auto onDismiss = [log] { log->flagAtDismiss.push_back(log->flag->get()); };
        switch (form) {
            case Form::modifierDefault: return cardBanner(beneath, shown.binding(), content, onDismiss);
            case Form::modifierWithTapToDismiss:
                return cardBanner(beneath, shown.binding(), Position::top, true, content, onDismiss);
            case Form::initializerDefault:
                return ZStack({beneath, OvrixCardBanner(shown.binding(), Position::top, content, onDismiss)});
            case Form::bottomModifier:
                return cardBanner(beneath, shown.binding(), Position::bottom, false, content, onDismiss);
        }
        // Each enumerator returns above, so this only keeps the function from running off its end.
        return beneath;
    }
};

// The theme gives the card kCardColor, the colour by which drawnFills finds it. The 390x844 size
// is what the resting positions and tap points below are worked out from.
TreeHost bannerHost(Form form, std::shared_ptr<PresenterLog> log) {
    return TreeHost(applyTheme(BannerScreen(form, std::move(log)), containerTheme()), {390, 844});
}

// The card starts at y 86: 16 of outer padding plus the 70 band. The content is 19.79 + 2 * 8 =
// 35.79 high, less than the card's 50, so it is centred at 86 + (50 - 35.79) / 2 = 93.11. The last
// spacer takes the remaining height and holds the card at the top.
const char* const kTopBannerAtRest =
    "BannerScreen (0,0 390x844)\n"
    "  ZStack (0,0 390x844)\n"
    "    Button (0,0 390x844)\n"
    "      Opacity 1 (0,0 390x844)\n"
    "        Color rgba(1,1,1,1) (0,0 390x844)\n"
    "    OvrixCardBanner (0,0 390x844)\n"
    "      ZStack (0,0 390x844)\n"
    "        OvrixCard (0,0 390x844)\n"
    "          Padding 16 (0,0 390x844)\n"
    "            VStack (16,16 358x812)\n"
    "              Padding 70,0,0,0 (16,16 358x120)\n"
    "                Overlay (16,86 358x50)\n"
    "                  Clip (16,86 358x50)\n"
    "                    Background (16,86 358x50)\n"
    "                      CardFrame (16,86 358x50)\n"
    "                        FixedSize (16,93.11 358x35.79)\n"
    "                          HStack (16,93.11 358x35.79)\n"
    "                            Spacer (16,111 95.99x0)\n"
    "                            VStack (119.99,93.11 150.01x35.79)\n"
    "                              Spacer (195,93.11 0x8)\n"
    "                              HStack (119.99,101.11 150.01x19.79)\n"
    "                                Text \"Move back\" (119.99,101.11 91.39x19.79)\n"
    "                                Button (219.39,101.11 50.62x19.79)\n"
    "                                  Opacity 1 (219.39,101.11 50.62x19.79)\n"
    "                                    Text \"Inside\" (219.39,101.11 50.62x19.79)\n"
    "                              Spacer (195,120.89 0x8)\n"
    "                            Spacer (278.01,111 95.99x0)\n"
    "                      Color rgba(0.0784,0.157,0.784,1) (16,86 358x50)\n"
    "                  RoundedRectangle (16,86 358x50)\n"
    "              Spacer (195,144 0x684)\n";

}  // namespace

TEST(OvrixCardBanner, SlidesInThroughItsEdgeWhenItAppearsAndOutWhenTheCallerClearsTheFlag) {
    struct Case {
        Form form;
        double restingY;   // the card's top at rest
        double halfWayBy;  // how far from it half-way through a slide
        const char* dumpAtRest;
    };
    // The banner's container is the whole screen; the move is by its height, 844.
    for (Case c : {Case{Form::modifierDefault, 16 + 70, -422, kTopBannerAtRest},
                   Case{Form::bottomModifier, 844 - 16 - 50, 422, nullptr}}) {
        SCOPED_TRACE(c.restingY);
        ManualClock clock;
        auto log = std::make_shared<PresenterLog>();
        TreeHost host = bannerHost(c.form, log);
        host.update();
        // Half of the 0.3 s slide. The top card is then at 86 - 422 = -336 and the bottom one at
        // 778 + 422 = 1200, both still outside the screen.
        clock.advance(0.15);
        auto card = drawnFills(host, kCardColor);
        ASSERT_EQ(card.size(), 1u);
        EXPECT_NEAR(card[0].rect.minY(), c.restingY + c.halfWayBy, 1e-6);
        // Full opacity half-way shows that the banner moves without fading.
        EXPECT_EQ(card[0].opacity, 1);
        clock.advance(0.15);
        // Compared exactly, with no tolerance: once the slide has ended no remainder of the offset
        // may be left.
        EXPECT_EQ(drawnFills(host, kCardColor)[0].rect, (Rect{16, c.restingY, 358, 50}));
        if (c.dumpAtRest) {
            EXPECT_EQ(host.dump(), c.dumpAtRest);
        }

        // Clears the flag from outside, as a caller would; the update that follows starts the
        // slide out.
        log->flag->set(false);
        host.update();
        clock.advance(0.15);
        card = drawnFills(host, kCardColor);
        ASSERT_EQ(card.size(), 1u);
        EXPECT_NEAR(card[0].rect.minY(), c.restingY + c.halfWayBy, 1e-6);
        // While it slides out the card is still drawn, but its text can no longer be found in the
        // tree.
        EXPECT_EQ(host.findText("Move back"), nullptr);
        clock.advance(0.15);
        host.update();
        EXPECT_TRUE(drawnFills(host, kCardColor).empty());
        // onDismiss stays silent when the caller clears the flag itself.
        EXPECT_TRUE(log->flagAtDismiss.empty());
    }
}

// The two defaults differ on purpose: a banner made directly closes on a tap, one made through the
// modifier does not.
TEST(OvrixCardBanner, ATapOnTheCardClosesItOnlyWithTapToDismissAndTheBandLetsTapsThrough) {
    struct Case {
        std::string name;
        Form form;
        // Whether a tap on the card's own surface clears the flag and calls onDismiss.
        bool dismisses;
    };
    const std::vector<Case> cases{
        {"modifier, its default", Form::modifierDefault, false},
        {"modifier with tap-to-dismiss", Form::modifierWithTapToDismiss, true},
        {"initializer, its default", Form::initializerDefault, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto log = std::make_shared<PresenterLog>();
        TreeHost host = bannerHost(c.form, log);
        host.update();
        // Finishes the slide, so the fixed points tapped below refer to the card at rest.
        clock.advance(0.3);

        EXPECT_TRUE(host.tap(*host.findText("Inside")));  // the card's own button wins the tap
        EXPECT_EQ(log->inside, 1);
        // Must hold with tap-to-dismiss too: a tap taken by the inner button does not also close
        // the card.
        EXPECT_TRUE(log->flag->get());
        // y 50 lies above the card's top at 86, so the tap reaches the button that fills the
        // screen.
        host.tap(Point{195, 50});  // in the transparent band above the card
        EXPECT_EQ(log->beneath, 1);
        EXPECT_TRUE(log->flag->get());

        // Inside the card, which spans x 16 to 374 and y 86 to 136, but left of the content, which
        // starts near x 120. The count beneath stays at 1 in each case, so the card keeps the tap
        // even when it does not close.
        host.tap(Point{30, 100});  // on the card
        EXPECT_EQ(log->beneath, 1);
        EXPECT_EQ(log->flag->get(), !c.dismisses);
        // A single false means one call, made after the flag was cleared; without tap-to-dismiss
        // the list stays empty.
        EXPECT_EQ(log->flagAtDismiss, c.dismisses ? std::vector<bool>{false} : std::vector<bool>{});
    }
}

TEST(OvrixCardBanner, TheItemFormShowsUsableContentAndATapSetsTheItemToNilThenCallsOnDismiss) {
    struct Screen : View<Screen> {
        std::shared_ptr<PresenterLog> log;
        // Carries the State out to the test. The outer optional is empty until body has run; the
        // inner one is the item itself, where nullopt means no banner.
        std::shared_ptr<std::optional<State<std::optional<int>>>> itemOut;
        State<std::optional<int>> item{std::nullopt};
        Screen(std::shared_ptr<PresenterLog> l, std::shared_ptr<std::optional<State<std::optional<int>>>> out)
            : log(std::move(l)), itemOut(std::move(out)) {}
        AnyView body() const override {
            *itemOut = item;
            auto log = this->log;
            auto item = this->item;
            // This overload takes onDismiss before the content builder, the reverse of the flag
            // form. The log's flagAtDismiss is reused here to hold whether the item still had a
            // value.
            return cardBanner<int>(
                ColorView(Color::white()), item.binding(), Position::top, true,
                [log, item] { log->flagAtDismiss.push_back(item.get().has_value()); },
                [log](const int& n) {
                    return AnyView(HStack({Text::verbatim("Item " + std::to_string(n)),
                                           Button("Inside", [log] { ++log->inside; })}));
                });
        }
    };
    ManualClock clock;
    auto log = std::make_shared<PresenterLog>();
    auto item = std::make_shared<std::optional<State<std::optional<int>>>>();
    TreeHost host(applyTheme(Screen(log, item), containerTheme()), {390, 844});
    host.update();
    // With no item there is nothing to present, so no card is drawn.
    EXPECT_TRUE(drawnFills(host, kCardColor).empty());

    (*item)->set(7);
    // The update must come before the clock moves, so that the banner is in the tree and its slide
    // has begun when the 0.3 s pass.
    host.update();
    clock.advance(0.3);
    ASSERT_NE(host.findText("Item 7"), nullptr);
    EXPECT_TRUE(host.tap(*host.findText("Inside")));
    EXPECT_EQ(log->inside, 1);

    host.tap(Point{30, 100});
    EXPECT_FALSE((*item)->get().has_value());
    // One entry, false: the item was already empty when onDismiss ran.
    EXPECT_EQ(log->flagAtDismiss, std::vector<bool>{false});
}
