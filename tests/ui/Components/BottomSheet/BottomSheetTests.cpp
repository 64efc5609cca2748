/*
 * Drives a bottom sheet through touches and a manual clock and checks where its panel is drawn,
 * when it dismisses and what reaches the view beneath. SheetScreen puts the sheet over a
 * full-screen button and writes its state into a shared PresenterLog, through which the tests flip
 * the flag and count taps and dismissals. Positions are read from the recorded fills, because the
 * panel is moved by an offset that the layout frames leave out. After changing the flag a test
 * calls update() before advancing the clock, so that the slide has begun when time passes.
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
#include "ui/Components/BottomSheet/BottomSheet.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// A button filling the screen under a sheet of height 400 (a release threshold of 80 points).
struct SheetScreen : View<SheetScreen> {
    // Shared with the test, which keeps its own pointer and reads what the callbacks wrote.
    std::shared_ptr<PresenterLog> log;
    State<bool> shown;
    SheetScreen(std::shared_ptr<PresenterLog> l, bool initially) : log(std::move(l)), shown(initially) {}
    AnyView body() const override {
        // Hands the live state out, so log->flag is usable only after a first update() has built
        // the body.
        log->flag = shown;
        // A local copy lets the closures hold the log itself rather than a pointer to this view
        // value.
        auto log = this->log;
        return bottomSheet(Button([log] { ++log->beneath; }, ColorView(Color::white())), shown.binding(), 400,
                           [log] { log->flagAtDismiss.push_back(log->flag->get()); },
                           [log] {
                               return AnyView(VStack(20.0, {Text::verbatim("Capture complete").font(Font::title()),
                                                            Button("Continue", [log] { ++log->inside; })})
                                                  .padding(24));
                           });
    }
};

// Top 47 and bottom 34, which leaves 844 - 47 - 34 = 763 points of safe height, as the dump below
// shows.
constexpr EdgeInsets kPhoneSafeArea{47, 0, 34, 0};

TreeHost sheetHost(std::shared_ptr<PresenterLog> log, bool initially = true) {
    return TreeHost(applyTheme(SheetScreen(std::move(log), initially), containerTheme()), {390, 844}, 1,
                         kPhoneSafeArea);
}

// The panel as drawn (its background), if it is.
std::optional<Rect> drawnPanel(TreeHost& host) {
    // The last fill in the card colour is taken as the panel. Callers that dereference the result
    // at once rely on the panel being drawn.
    auto fills = drawnFills(host, kCardColor);
    if (fills.empty()) return std::nullopt;
    return fills.back().rect;
}

}  // namespace

TEST(BottomSheet, StandsOnTheBottomEdgeWhenShownAndWaitsBelowItWhenHidden) {
    ManualClock clock;
    auto log = std::make_shared<PresenterLog>();
    TreeHost host = sheetHost(log);
    host.update();
    // As tall as its content (24 + title + 20 + button + 24), the two spacers and the bottom inset.
    const Rect shown = *drawnPanel(host);
    // Kept to show later that hiding moves the panel without resizing it.
    const double panelHeight = shown.height();
    EXPECT_EQ(shown.width(), 390);
    EXPECT_EQ(shown.maxY(), 844);  // its bottom on the screen's edge, under the home indicator
    // The content is drawn moved down by the inset like the panel, and padded clear of it: its
    // padding and the lower spacer end on the safe area's edge.
    EXPECT_EQ(host.findText("Continue")->frame().maxY() + 34 + 24 + 8, 844 - 34);
    // The backdrop ignores the safe area and covers the full screen, not just the 763 points
    // between the insets.
    EXPECT_EQ(drawnFills(host, kOverlayColor)[0].rect, (Rect{0, 0, 390, 844}));
    // Frames here are layout frames, before the offset: the panel ends at 639.62 + 170.38 = 810,
    // the safe area's edge, and the offset of 34 draws it down to 844. Its height is 8 + 154.38 +
    // 8, where 154.38 is the padded content of 120.38 plus the inset of 34.
    EXPECT_EQ(host.dump(),
              "SheetScreen (0,47 390x763)\n"
              "  ZStack (0,47 390x763)\n"
              "    Button (0,47 390x763)\n"
              "      Opacity 1 (0,47 390x763)\n"
              "        Color rgba(1,1,1,1) (0,47 390x763)\n"
              "    BottomSheet (0,47 390x763)\n"
              "      GeometryReader (0,47 390x763)\n"
              "        ZStack (0,47 390x763)\n"
              "          Branch1 (0,0 390x844)\n"
              "            IgnoresSafeArea (0,0 390x844)\n"
              "              Color rgba(0,0,0,0.5) (0,0 390x844)\n"
              "          Overlay (0,639.62 390x170.38)\n"
              "            Offset 0,34 (0,639.62 390x170.38)\n"
              "              Clip (0,639.62 390x170.38)\n"
              "                Background (0,639.62 390x170.38)\n"
              "                  Frame 390x- (0,639.62 390x170.38)\n"
              "                    FixedSize (45.49,639.62 299.02x170.38)\n"
              "                      VStack (45.49,639.62 299.02x170.38)\n"
              "                        Spacer (195,639.62 0x8)\n"
              "                        Padding 0,0,34,0 (45.49,647.62 299.02x154.38)\n"
              "                          Padding 24 (45.49,647.62 299.02x120.38)\n"
              "                            VStack (69.49,671.62 251.02x72.38)\n"
              "                              Text \"Capture complete\" (69.49,671.62 251.02x32.59)\n"
              "                              Button (156.78,724.21 76.44x19.79)\n"
              "                                Opacity 1 (156.78,724.21 76.44x19.79)\n"
              "                                  Text \"Continue\" (156.78,724.21 76.44x19.79)\n"
              "                        Spacer (195,802 0x8)\n"
              "                  Color rgba(0.0784,0.157,0.784,1) (0,639.62 390x170.38)\n"
              "            Offset 0,34 (0,639.62 390x170.38)\n"
              "              Clip (0,639.62 390x170.38)\n"
              "                RoundedRectangle (0,639.62 390x170.38)\n");

    // Hidden by the caller: the backdrop fades, the panel slides to 5 points below the screen.
    log->flag->set(false);
    host.update();
    clock.advance(0.15);
    const Rect halfWay = *drawnPanel(host);
    // Half the 0.3 s slide has passed, so the top is midway between its shown place, 673.62, and
    // 849: about 761.31.
    EXPECT_NEAR(halfWay.minY(), (shown.minY() + 849) / 2, 1e-6);
    EXPECT_NEAR(drawnFills(host, kOverlayColor)[0].opacity, 0.5, 1e-6);
    clock.advance(0.15);
    host.update();
    EXPECT_EQ(drawnPanel(host)->minY(), 844 + 5);
    EXPECT_EQ(drawnPanel(host)->height(), panelHeight);
    EXPECT_TRUE(drawnFills(host, kOverlayColor).empty());
    // Hiding through the caller's own flag is not a dismissal, so onDismiss stays uncalled.
    EXPECT_TRUE(log->flagAtDismiss.empty());
    host.tap(Point{195, 300});
    EXPECT_EQ(log->beneath, 1);  // no backdrop: taps reach the view beneath

    log->flag->set(true);
    host.update();
    clock.advance(0.3);
    // Showing again ends in exactly the first rectangle, with no leftover from the slide down.
    EXPECT_EQ(*drawnPanel(host), shown);
}

namespace {

// One step of a scripted drag. Times are relative to the previous step, but distances are
// absolute: moves with dy 10 and then 40 travel 30 points between them.
struct Touch {
    enum Kind { down, move, up, cancel } kind;
    double after;  // seconds since the previous touch event
    double dy;     // from where the touch went down, downwards positive
};

}  // namespace

// Speeds are taken between two updates of one drag, on the gesture's clock; the threshold for a
// release is 0.2 × 400 = 80 points.
TEST(BottomSheet, DismissesOnAFastFlickOrALongDragAndOnNothingElse) {
    using T = Touch;
    struct Case {
        std::string name;
        std::vector<Touch> touches;
        int dismissedAt;  // the touch after which the flag is false, or -1
    };
    // The limits are exclusive. A release at exactly 80 points stays, and (97.5 - 10) ÷ 0.0625 is
    // exactly 1400 and stays too, while 97.51 gives 1400.16 and dismisses during the move. 0.0625
    // is a power of two, so the boundary suffers no rounding. Two updates at the same time have no
    // interval to divide by and must not count as a flick. With updates 2 ms apart each step runs
    // at 1500 points a second, yet the dismissal comes only at touch 4, when 9 points have been
    // covered in 6 ms.
    const std::vector<Case> cases{
        {"released 80 points down",
         {{T::down, 0, 0}, {T::move, 0.1, 10}, {T::move, 0.1, 40}, {T::move, 0.1, 80}, {T::up, 0.1, 80}}, -1},
        {"released 80.5 points down",
         {{T::down, 0, 0}, {T::move, 0.1, 10}, {T::move, 0.1, 40}, {T::move, 0.1, 80.5}, {T::up, 0.1, 80.5}}, 4},
        {"exactly 1400 points a second",
         {{T::down, 0, 0}, {T::move, 0.0625, 10}, {T::move, 0.0625, 97.5}, {T::move, 0.5, 30}, {T::up, 0.1, 30}}, -1},
        {"a flick faster than 1400 points a second, released far down",
         {{T::down, 0, 0}, {T::move, 0.0625, 10}, {T::move, 0.0625, 97.51}, {T::move, 0.5, 120}, {T::up, 0.1, 120}}, 2},
        {"an upward flick", {{T::down, 0, 0}, {T::move, 0.1, -10}, {T::move, 0.01, -110}, {T::up, 0.1, -110}}, -1},
        {"two updates at the same time",
         {{T::down, 0, 0}, {T::move, 0.1, 10}, {T::move, 0, 60}, {T::move, 0.1, 70}, {T::up, 0.1, 70}}, -1},
        {"updates every 2 ms, measured over 6 ms",
         {{T::down, 0, 0}, {T::move, 0.1, 10}, {T::move, 0.002, 13}, {T::move, 0.002, 16}, {T::move, 0.002, 19},
          {T::up, 0.1, 19}},
         4},
        // Measured against the earlier drag's last update, (10 + 150) ÷ 0.1 would be 1600 points a second.
        {"a new drag soon after an upward one",
         {{T::down, 0, 0}, {T::move, 0.1, -10}, {T::move, 0.5, -150}, {T::up, 0, -150}, {T::down, 0.05, 0},
          {T::move, 0.05, 10}, {T::up, 0.1, 10}},
         -1},
        {"a new drag soon after a cancelled one",
         {{T::down, 0, 0}, {T::move, 0.1, -10}, {T::move, 0.5, -150}, {T::cancel, 0, 0}, {T::down, 0.05, 0},
          {T::move, 0.05, 10}, {T::up, 0.1, 10}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto log = std::make_shared<PresenterLog>();
        TreeHost host = sheetHost(log);
        host.update();
        clock.advance(0.3);
        // Kept from one down to the next, since the later touches of a drag are placed relative to
        // it.
        Point start;
        for (std::size_t i = 0; i < c.touches.size(); ++i) {
            const Touch& t = c.touches[i];
            clock.advance(t.after);
            // Each drag starts on the title, wherever the panel is drawn at that moment.
            if (t.kind == T::down) start = drawnFrame(host, *host.findText("Capture complete")).center();
            const Point at{start.x, start.y + t.dy};
            switch (t.kind) {
                case T::down: host.touchDown(at); break;
                case T::move: host.touchMove(at); break;
                case T::up: host.touchUp(at); break;
                case T::cancel: host.touchCancel(); break;
            }
            // From the dismissing touch onwards the flag must stay false, so the touches after it
            // are checked as well. With -1 the flag is expected to stay true throughout.
            const bool dismissed = c.dismissedAt >= 0 && static_cast<int>(i) >= c.dismissedAt;
            EXPECT_EQ(log->flag->get(), !dismissed) << "after touch " << i;
        }
        // Each dismissal calls onDismiss once, after the flag was written.
        EXPECT_EQ(log->flagAtDismiss, c.dismissedAt >= 0 ? std::vector<bool>{false} : std::vector<bool>{});
        // The drags run over the sheet's content, but none of them may set off its button.
        EXPECT_EQ(log->inside, 0);
    }
}

// Follows one drag that is released and one that is cancelled. The speeds stay far below 1400
// points a second and the release is under 80 points, so neither can dismiss.
TEST(BottomSheet, ThePanelFollowsTheFingerAndGoesBackWhenADragEndsWithoutDismissing) {
    ManualClock clock;
    auto log = std::make_shared<PresenterLog>();
    TreeHost host = sheetHost(log);
    host.update();
    clock.advance(0.3);
    const Rect rest = *drawnPanel(host);
    const Point start = drawnFrame(host, *host.findText("Capture complete")).center();
    auto panelTop = [&] { return drawnPanel(host)->minY(); };

    host.touchDown(start);
    clock.advance(0.1);
    host.touchMove({start.x, start.y + 20});
    clock.advance(0.1);
    host.touchMove({start.x, start.y + 50});
    // The offset is the finger's whole distance from where it went down, 50, not the sum of the
    // moves, 20 + 50.
    EXPECT_EQ(panelTop(), rest.minY() + 50);
    clock.advance(0.1);
    host.touchMove({start.x, start.y - 30});  // up: the panel rises with the finger
    EXPECT_EQ(panelTop(), rest.minY() - 30);
    clock.advance(0.1);
    // The finger lifts at +40 although its last move was at -30. The return starts from the
    // release point, which is why the panel is found at +20 halfway through the 0.3 s.
    host.touchUp({start.x, start.y + 40});
    host.update();
    clock.advance(0.15);
    EXPECT_NEAR(panelTop(), rest.minY() + 20, 1e-6);  // half-way back
    clock.advance(0.15);
    EXPECT_EQ(*drawnPanel(host), rest);

    // The panel is back at rest, so the earlier start point is on the title again.
    host.touchDown(start);
    clock.advance(0.1);
    host.touchMove({start.x, start.y + 50});
    EXPECT_EQ(panelTop(), rest.minY() + 50);
    host.touchCancel();
    // The clock has not moved since the cancel, so the panel is back at once, without the animated
    // return that follows a release.
    EXPECT_EQ(*drawnPanel(host), rest);  // nothing left behind by a drag that never ended
    EXPECT_TRUE(log->flag->get());
}

TEST(BottomSheet, ATapOnTheBackdropDismissesAndTheContentStaysUsable) {
    ManualClock clock;
    auto log = std::make_shared<PresenterLog>();
    TreeHost host = sheetHost(log);
    host.update();
    clock.advance(0.3);
    // The border does not take the button's taps.
    EXPECT_TRUE(host.tap(drawnFrame(host, *host.findText("Continue")).center()));
    // The tap was aimed at the drawn frame, which lies 34 points below the layout frame because of
    // the offset.
    EXPECT_EQ(log->inside, 1);
    host.tap(Point{195, 300});
    // The same point reached the button beneath when the sheet was hidden; while it is shown the
    // backdrop takes the tap.
    EXPECT_EQ(log->beneath, 0);
    EXPECT_FALSE(log->flag->get());
    // The recorded false shows that the flag had been written before onDismiss ran, and the single
    // entry that it ran once.
    EXPECT_EQ(log->flagAtDismiss, std::vector<bool>{false});
}

TEST(BottomSheet, AReaderOfNoSizeShowsNothing) {
    struct Case {
        Size size;
        bool drawn;
    };
    // The content is left out only when both sides are zero. A zero width or a zero height alone
    // still builds it.
    for (Case c : {Case{{0, 0}, false}, Case{{0, 300}, true}, Case{{300, 0}, true}}) {
        SCOPED_TRACE(c.size.width);
        auto flag = Binding<bool>::constant(true);
        TreeHost host(applyTheme(BottomSheet(flag, 400, 20, true, nullptr, [] { return AnyView(Text("Sheet")); }),
                                      containerTheme()),
                           c.size);
        EXPECT_EQ(host.findText("Sheet") != nullptr, c.drawn);
    }
}

// The sheet is shown while an optional item holds a value, and the content is built from that
// value. The screen is declared inside the test because its state holds an optional string, not a
// bool.
TEST(BottomSheet, TheItemFormShowsUsableContentForItsItemAndADismissalSetsItToNil) {
    struct Screen : View<Screen> {
        std::shared_ptr<PresenterLog> log;
        // Empty until the first body run, which copies the state into it; the test then sets and
        // reads the item through it.
        std::shared_ptr<std::optional<State<std::optional<std::string>>>> itemOut;
        State<std::optional<std::string>> item{std::nullopt};
        Screen(std::shared_ptr<PresenterLog> l, std::shared_ptr<std::optional<State<std::optional<std::string>>>> out)
            : log(std::move(l)), itemOut(std::move(out)) {}
        AnyView body() const override {
            *itemOut = item;
            auto log = this->log;
            // The dismissal closure captures this copy of the state handle, so it reads the item's
            // current value when it runs.
            auto item = this->item;
            return bottomSheet<std::string>(
                ColorView(Color::white()), item.binding(), 400,
                [log, item] { log->flagAtDismiss.push_back(item.get().has_value()); },
                [log](const std::string& text) {
                    return AnyView(VStack({Text::verbatim(text), Button("Continue", [log] { ++log->inside; })}));
                });
        }
    };
    ManualClock clock;
    auto log = std::make_shared<PresenterLog>();
    auto item = std::make_shared<std::optional<State<std::optional<std::string>>>>();
    TreeHost host(applyTheme(Screen(log, item), containerTheme()), {390, 844});
    host.update();
    // With no item there is no value to build from, so the content is absent from the tree, not
    // merely off screen.
    EXPECT_EQ(host.findText("Continue"), nullptr);

    (*item)->set("Done");
    host.update();
    clock.advance(0.3);
    ASSERT_NE(host.findText("Done"), nullptr);
    EXPECT_TRUE(host.tap(*host.findText("Continue")));
    EXPECT_EQ(log->inside, 1);
    host.tap(Point{195, 300});
    EXPECT_FALSE((*item)->get().has_value());
    // has_value() was already false when onDismiss ran, so the item had been cleared first.
    EXPECT_EQ(log->flagAtDismiss, std::vector<bool>{false});
}
