/*
 * Checks touch handling from single gestures up to the SDL window. The small views at the top
 * write what happens to them into logs held by shared pointers, which the test keeps while the
 * view tree holds its own copies. Most tests lay a view out in a 200 × 200 TreeHost, where a
 * 100-point square spans 50…150, send touches by coordinates and compare the logs. The last ones
 * go through a Window, the TouchPacer that limits deliveries to one per frame, and a WindowHost
 * fed with mouse events.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/DragGesture.hpp"
#include "platform/ui/GestureState.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TapGesture.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TouchPacer.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/WindowHost.hpp"

using namespace platform;

namespace {

const Color blue{0, 0, 1, 1};
const Color white{1, 1, 1, 1};

// Changes and ends are kept apart so that a cancelled drag can be told from a finished one: it
// leaves changes behind but no end.
struct DragLog {
    std::vector<DragGesture::Value> changes;
    std::vector<DragGesture::Value> ends;
};

// Adds the logging handlers to whatever the drag already does. Follower passes a drag that has its
// own onChanged, and its test needs both handlers to run. The closures share ownership of the log,
// so it lives as long as the gesture does.
DragGesture logged(DragGesture drag, const std::shared_ptr<DragLog>& log) {
    return drag.onChanged([log](const DragGesture::Value& v) { log->changes.push_back(v); })
        .onEnded([log](const DragGesture::Value& v) { log->ends.push_back(v); });
}

// A 100 × 100 square whose drag sets a gesture state, shown as the text "active" or "idle".
struct DragProbe : View<DragProbe> {
    // False is the resting value, which the state falls back to when the drag ends or is
    // cancelled; no handler here sets it back.
    GestureState<bool> isActive{false};
    std::shared_ptr<DragLog> log;
    double minimumDistance;
    DragProbe(std::shared_ptr<DragLog> log, double minimumDistance) : log(std::move(log)), minimumDistance(minimumDistance) {}

    AnyView body() const override {
        // The tests cannot read the gesture state directly, so they look for the text it selects.
        return ZStack({ColorView(blue), Text::verbatim(*isActive ? "active" : "idle")})
            .frame(100, 100)
            .gesture(logged(DragGesture(minimumDistance).updating(isActive, [](const DragGesture::Value&, bool& active) { active = true; }),
                            log));
    }
};

// Follows the finger like a slider thumb: the gesture sits inside the offset it drives.
struct Follower : View<Follower> {
    State<double> dragged{0};
    std::shared_ptr<DragLog> log;
    explicit Follower(std::shared_ptr<DragLog> log) : log(std::move(log)) {}

    AnyView body() const override {
        // The closure outlives this evaluation, so it captures its own handle to the state instead
        // of the view; setting through that handle still moves the square.
        auto dragged = this->dragged;
        auto drag = DragGesture(0).onChanged([dragged](const DragGesture::Value& v) { dragged.set(v.translation.width); });
        // The gesture sits inside the offset, so the square's own coordinates move with each
        // change. A translation measured in them would lose the distance the square has already
        // travelled.
        return ColorView(blue).frame(40, 40).gesture(logged(drag, log)).offset(*dragged, 0);
    }
};

// Each change sees the count its own evaluation showed; past three changes the square goes away.
struct Counter : View<Counter> {
    State<int> changes{0};
    std::shared_ptr<std::vector<int>> seen;
    explicit Counter(std::shared_ptr<std::vector<int>> seen) : seen(std::move(seen)) {}

    AnyView body() const override {
        auto changes = this->changes;
        auto seen = this->seen;
        const int shown = *changes;  // a plain copy, as a closure of this evaluation sees it
        auto drag = DragGesture(0).onChanged([changes, seen, shown](const DragGesture::Value&) {
            seen->push_back(shown);
            // Counts on from the captured copy, not from the current state. A handler left over
            // from an older evaluation would therefore log the same number twice and never get to
            // three.
            changes.set(shown + 1);
        });
        return ZStack({If(shown < 3, ColorView(blue).frame(100, 100).gesture(drag))}).frame(200, 200);
    }
};

Size translation(const DragGesture::Value& v) { return v.translation; }

// Records each press state its button style is asked to draw.
struct PressLog : ButtonStyle {
    // makeBody is const and the button works with the style it was given, so the list is shared by
    // pointer. It grows with each drawing, also the first one, which is why tests clear it before
    // the touch they examine.
    std::shared_ptr<std::vector<bool>> pressed = std::make_shared<std::vector<bool>>();
    AnyView makeBody(const ButtonStyleConfiguration& c) const override {
        pressed->push_back(c.isPressed);
        return c.label;
    }
};

// A square that counts the hit tests asking whether a touch lands on it.
struct CountedSquare : Shape<CountedSquare> {
    std::shared_ptr<int> asked;
    explicit CountedSquare(std::shared_ptr<int> asked) : asked(std::move(asked)) {}
    Path path(const Rect& rect) const override { return Path::rect(rect); }
    bool hitsContent(const Node& node, Point point) const override {
        ++*asked;
        // The answer is left to the ordinary shape test, so counting does not change what gets
        // hit.
        return Shape::hitsContent(node, point);
    }
};

}  // namespace

TEST(Gestures, DragReportsTranslationLocationAndTimeAndResetsItsStateOnEndAndCancel) {
    ManualClock clock;
    auto log = std::make_shared<DragLog>();
    TreeHost host(DragProbe(log, 10), {200, 200});  // the square spans 50…150
    const TimePoint start = clock.now();

    host.touchDown({60, 60});
    clock.advance(0.1);
    host.touchMove({60, 65});  // 5 points: not yet a drag
    EXPECT_TRUE(log->changes.empty());
    clock.advance(0.1);
    // About 22 points from the start, past the minimum of 10. The translation still counts from
    // where the touch began, not from where the drag was recognised.
    host.touchMove({70, 80});
    ASSERT_EQ(log->changes.size(), 1u);
    const auto& first = log->changes[0];
    EXPECT_EQ(first.startLocation, (Point{10, 10}));  // local to the square
    EXPECT_EQ(first.location, (Point{20, 30}));
    EXPECT_EQ(first.translation, (Size{10, 20}));
    EXPECT_DOUBLE_EQ(secondsOf(first.time - start), 0.2);
    EXPECT_NE(host.findText("active"), nullptr);

    clock.advance(0.05);
    // Moves 20 points further than the last change, so the lift gives a second change with the
    // same translation as the end, (10, 40).
    host.touchUp({70, 100});  // the lift's own movement is a change, then the end
    ASSERT_EQ(log->changes.size(), 2u);
    ASSERT_EQ(log->ends.size(), 1u);
    EXPECT_EQ(log->ends[0].translation, (Size{10, 40}));
    EXPECT_DOUBLE_EQ(secondsOf(log->ends[0].time - start), 0.25);
    EXPECT_NE(host.findText("idle"), nullptr);

    // A cancelled drag resets the state too, and never ends.
    host.touchDown({60, 60});
    host.touchMove({60, 90});
    EXPECT_NE(host.findText("active"), nullptr);
    host.touchCancel();
    EXPECT_NE(host.findText("idle"), nullptr);
    // The third change is the move to (60, 90); the cancel itself adds neither a change nor an
    // end.
    EXPECT_EQ(log->changes.size(), 3u);
    EXPECT_EQ(log->ends.size(), 1u);
    host.touchUp({60, 90});  // nothing is held any more
    EXPECT_EQ(log->ends.size(), 1u);
}

TEST(Gestures, ChangesStartOnceTheFingerHasMovedTheMinimumDistance) {
    struct Case {
        double minimumDistance;
        std::vector<Size> changes;
        std::size_t ends;
    };
    const std::vector<Case> cases = {
        {10, {{10, 0}}, 1},                  // 5 points is not enough, 10 is
        {0, {{0, 0}, {5, 0}, {10, 0}}, 1},  // the first change comes at the touch itself
        {20, {}, 0},                         // never reached: no change and no end
    };
    for (const auto& c : cases) {
        ManualClock clock;
        auto log = std::make_shared<DragLog>();
        TreeHost host(DragProbe(log, c.minimumDistance), {200, 200});
        host.touchDown({80, 100});
        // At a minimum of 0 the touch alone starts the drag, so the state must be set before any
        // move.
        if (c.minimumDistance == 0) {
            EXPECT_NE(host.findText("active"), nullptr);
        }
        host.touchMove({85, 100});
        host.touchMove({90, 100});
        // Lifts exactly where the last move went, so the lift adds no change of its own and the
        // lists hold only the touch and the moves.
        host.touchUp({90, 100});
        std::vector<Size> got;
        for (const auto& v : log->changes) got.push_back(translation(v));
        EXPECT_EQ(got, c.changes) << "minimum distance " << c.minimumDistance;
        EXPECT_EQ(log->ends.size(), c.ends) << "minimum distance " << c.minimumDistance;
    }
}

TEST(Gestures, LocalAndGlobalCoordinateSpacesInsideAnOffsetContainer) {
    struct Case {
        CoordinateSpace space;
        Point start, location;
    };
    // The square is laid out at 50…150 and drawn 30, 40 further; the touch goes from (90, 100) to (95, 120).
    const std::vector<Case> cases = {
        {CoordinateSpace::local, {10, 10}, {15, 30}},
        {CoordinateSpace::global, {90, 100}, {95, 120}},
    };
    for (const auto& c : cases) {
        auto log = std::make_shared<DragLog>();
        // The offset puts the square at 80…180 across and 90…190 down, so (90, 100) is (10, 10) in
        // local coordinates. Global ones are those of the whole tree. The translation is the same
        // in both, as the offset does not change during the drag.
        TreeHost host(VStack({ColorView(blue).frame(100, 100).gesture(logged(DragGesture(0, c.space), log))}).offset(30, 40),
                           {200, 200});
        host.touchDown({90, 100});
        host.touchUp({95, 120});
        ASSERT_EQ(log->ends.size(), 1u);
        EXPECT_EQ(log->ends[0].startLocation, c.start);
        EXPECT_EQ(log->ends[0].location, c.location);
        EXPECT_EQ(log->ends[0].translation, (Size{5, 20}));
    }
}

TEST(Gestures, AViewThatFollowsTheFingerGetsTheFingersTranslation) {
    auto log = std::make_shared<DragLog>();
    TreeHost host(Follower(log), {200, 200});  // laid out at 80…120
    host.touchDown({100, 100});
    for (double x : {110.0, 130.0, 160.0}) host.touchMove({x, 100});
    host.touchUp({160, 100});
    std::vector<double> widths;
    for (const auto& v : log->changes) widths.push_back(v.translation.width);
    // Measured inside the moving square, the step to 130 would give 20 instead of 30, because the
    // square had already moved by 10.
    EXPECT_EQ(widths, (std::vector<double>{0, 10, 30, 60}));
    // Drawn where the finger left it: hit at its new place, not at the old one.
    EXPECT_NE(host.hitTest({170, 100}), nullptr);
    EXPECT_EQ(host.hitTest({90, 100}), nullptr);
}

TEST(Gestures, ActionsComeFromTheLatestEvaluationAndARemovedViewEndsItsTouchQuietly) {
    auto seen = std::make_shared<std::vector<int>>();
    TreeHost host(Counter(seen), {200, 200});
    host.touchDown({100, 100});
    // The touch itself is the first change and logs 0; the moves to 110 and 120 log 1 and 2. That
    // sets the count to 3 and removes the square, so the last two moves have no receiver.
    for (double y : {110.0, 120.0, 130.0, 140.0}) host.touchMove({100, y});  // removed after the third change
    // With its view gone the touch is handled by nobody, hence false.
    EXPECT_FALSE(host.touchUp({100, 150}));
    EXPECT_EQ(*seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(host.hitTest({100, 100}), nullptr);
}

TEST(HitTesting, ViewsAreHitWhereTheyAreDrawnAndClipsHideWhatTheyCutAway) {
    struct Case {
        std::string name;
        AnyView view;
        Point hit, miss;
    };
    const AnyView square = ColorView(blue).frame(100, 100);  // laid out at 50…150
    // The inner square reaches from -50 to 250, far beyond the 100-point frame that lays it out,
    // so without the clip (20, 20) would be a hit.
    const AnyView overflowing = ColorView(blue).frame(300, 300).frame(100, 100);
    // Misses are picked inside the original square where the effect allows it. A circle of radius
    // 50 leaves out (55, 55), about 64 points from the centre. The rotated square has its top
    // corner near y = 29, so (100, 35) hits although it lies above the unrotated one. With a
    // corner radius of 30, (52, 52) is about 40 points from the arc's centre at (80, 80).
    const std::vector<Case> cases = {
        {"offset", square.offset(40, 0), {185, 100}, {60, 100}},
        {"scaled", square.scaleEffect(0.5), {80, 80}, {60, 60}},  // drawn at 75…125
        {"rotated", square.rotationEffect(Angle::degrees(45)), {100, 35}, {55, 55}},
        {"clipped", overflowing.clipped(), {100, 100}, {20, 20}},
        {"clip shape", square.clipShape(Circle()), {100, 100}, {55, 55}},
        {"corner radius", square.cornerRadius(30), {100, 55}, {52, 52}},
        {"mask", square.mask(Circle().frame(100, 100)), {100, 100}, {55, 55}},
        {"clip on an ancestor", VStack({square}).clipShape(Circle()), {100, 100}, {55, 55}},
    };
    for (const auto& c : cases) {
        int taps = 0;
        // The tap is attached outside the effect, so the hit has to be worked out through the
        // transform or clip beneath it.
        TreeHost host(c.view.onTapGesture([&taps] { ++taps; }), {200, 200});
        EXPECT_TRUE(host.tap(c.hit)) << c.name;
        EXPECT_FALSE(host.tap(c.miss)) << c.name;
        EXPECT_EQ(taps, 1) << c.name;
    }
}

// A card's border drawn over its button: the line takes the taps that land on it, the button the rest.
TEST(HitTesting, AStrokedShapeIsHitOnItsLineOnly) {
    for (bool inside : {false, true}) {
        auto log = std::make_shared<std::string>();
        // A stroke lies half outside its edge, 48…52 on the left, while a stroked border lies
        // wholly inside, 50…54. The tap at x = 51 is on both, and the one at y = 57 is past both.
        AnyView line = inside ? RoundedRectangle(16).strokeBorder(blue, 4) : RoundedRectangle(16).stroke(blue, 4);
        TreeHost host(Button([log] { *log += "button "; }, ColorView(white).frame(100, 100))  // 50…150
                               .overlay(line.onTapGesture([log] { *log += "line "; })),
                           {200, 200});
        EXPECT_TRUE(host.tap(Point{100, 100}));
        EXPECT_TRUE(host.tap(Point{51, 100}));  // on the line, centred on the edge or inside it
        EXPECT_TRUE(host.tap(Point{100, 57}));  // just inside the line
        // The order shows that each tap went to one receiver only: a tap on the line does not
        // reach the button below it as well.
        EXPECT_EQ(*log, "button line button ") << (inside ? "strokeBorder" : "stroke");
    }
}

TEST(HitTesting, AContentShapeIsWhereTheViewTakesTouches) {
    struct Case {
        std::string name;
        AnyView view;
        Point hit, miss;
    };
    // The content shape replaces the drawn one for touches, in both directions: it gives an area
    // to a stack that draws nothing, fills the hollow of a ring, and takes the corners away from a
    // full square.
    const std::vector<Case> cases = {
        {"an empty stack, over its frame", VStack({}).frame(100, 100).contentShape(Rectangle()), {60, 60}, {20, 20}},
        {"a ring, inside included", Circle().stroke(blue, 2).frame(100, 100).contentShape(Circle()), {100, 100}, {52, 52}},
        {"a square, in its circle only", ColorView(blue).frame(100, 100).contentShape(Circle()), {100, 100}, {55, 55}},
    };
    for (const auto& c : cases) {
        int taps = 0;
        TreeHost host(c.view.onTapGesture([&taps] { ++taps; }), {200, 200});
        EXPECT_TRUE(host.tap(c.hit)) << c.name;
        EXPECT_FALSE(host.tap(c.miss)) << c.name;
        EXPECT_EQ(taps, 1) << c.name;
    }
}

TEST(HitTesting, TransparentAreasEmptyStacksAndViewsWithoutHitTestingLetTapsThrough) {
    auto log = std::make_shared<std::string>();
    auto tapper = [log](const char* name) { return [log, name] { *log += name; }; };
    // Later children lie over earlier ones, so the base is at the bottom. The three views above it
    // have tap actions of their own, and any of them would show up in the log if it caught a tap.
    TreeHost host(ZStack({
                           ColorView(blue).onTapGesture(tapper("base ")),
                           ZStack({}).frame(200, 200).onTapGesture(tapper("empty ")),
                           ColorView(Color::clear()).onTapGesture(tapper("clear ")),
                           ColorView(white).frame(50, 50).allowsHitTesting(false).onTapGesture(tapper("off ")),
                       }),
                       {200, 200});
    // Outside the small white square, which spans 75…125, so only the empty stack and the clear
    // colour lie over the base here.
    host.tap(Point{10, 10});
    host.tap(Point{100, 100});  // on the square that takes no hits
    EXPECT_EQ(*log, "base base ");
}

TEST(Gestures, ControlsInsideWinAndDisabledOnesLetTheContainerHaveTheTap) {
    auto log = std::make_shared<std::string>();
    TreeHost host(VStack({
                           Button([log] { *log += "go "; }, Text::verbatim("Go")),
                           Button([log] { *log += "off "; }, Text::verbatim("Off")).disabled(true),
                           Text::verbatim("card"),
                       })
                           .background(white)
                           .onTapGesture([log] { *log += "card "; }),
                       {200, 200});
    // The button takes this tap alone; the container's action does not run as well. The disabled
    // button and the plain text take nothing, so the next two taps fall to the container.
    EXPECT_TRUE(host.tap(*host.findText("Go")));
    host.tap(*host.findText("Off"));
    host.tap(*host.findText("card"));
    EXPECT_EQ(*log, "go card card ");
}

TEST(Gestures, DoubleTapNeedsTwoTapsCloseInTimeAndPlace) {
    struct Case {
        std::string name;
        TimeInterval pause;
        Point second;
        int fired;
    };
    // The longest allowed pause is itself still a double tap. The far pair is quick enough but 50
    // points apart, so it fails on distance alone.
    const std::vector<Case> cases = {
        {"quick", 0.2, {100, 100}, 1},
        {"at the interval", TapGesture::maximumInterval, {100, 100}, 1},
        {"slow", 0.5, {100, 100}, 0},
        {"far apart", 0.1, {100, 150}, 0},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        int fired = 0;
        TreeHost host(ColorView(blue).onTapGesture(2, [&fired] { ++fired; }), {200, 200});
        // The first tap of a pair does not count as handled, since the action has yet to run.
        EXPECT_FALSE(host.tap(Point{100, 100})) << c.name;
        clock.advance(c.pause);
        host.tap(c.second);
        EXPECT_EQ(fired, c.fired) << c.name;
    }
    // A third quick tap starts a new series.
    ManualClock clock;
    int fired = 0;
    TreeHost host(ColorView(blue).onTapGesture(2, [&fired] { ++fired; }), {200, 200});
    // Taps at 0, 0.1 and 0.2 s: the first two fire the action, the third opens a new pair. If it
    // also paired with the second, the count would be 2.
    for (int i = 0; i < 3; ++i) {
        host.tap(Point{100, 100});
        clock.advance(0.1);
    }
    EXPECT_EQ(fired, 1);
}

TEST(Gestures, ADragOnAContainerCoexistsWithItsButtonAsItsMaskSays) {
    struct Case {
        std::string name;
        GestureMask mask;
        std::string tapLog, dragLog;
    };
    const std::vector<Case> cases = {
        {"all", GestureMask::all, "go ", "drag end "},
        {"gesture only", GestureMask::gesture, "", "drag end "},
        {"subviews only", GestureMask::subviews, "go ", ""},
        {"none", GestureMask::none, "", ""},
    };
    for (const auto& c : cases) {
        auto log = std::make_shared<std::string>();
        PressLog style;
        // Kept here because the style itself is handed to the button below; both refer to the same
        // list.
        auto pressed = style.pressed;
        auto drag = DragGesture(10).onChanged([log](const DragGesture::Value&) {
                                       // Several changes may come in one drag, so the word is
                                       // written once and the log does not depend on their number.
                                       if (log->find("drag") == std::string::npos) *log += "drag ";
                                   }).onEnded([log](const DragGesture::Value&) { *log += "end "; });
        TreeHost host(VStack({Button([log] { *log += "go "; }, ColorView(blue).frame(60, 60)).buttonStyle(style)})
                               .padding(20)
                               .background(white)
                               .gesture(drag, c.mask),
                           {200, 200});
        // A tap does not move, so the 10-point drag stays out of it and the log shows only whether
        // the mask lets the button work.
        host.tap(Point{100, 100});
        EXPECT_EQ(*log, c.tapLog) << c.name;

        // A drag that starts on the button takes the touch from it: no action, the press is cancelled.
        log->clear();
        pressed->clear();
        host.touchDown({100, 100});
        host.touchMove({100, 175});
        // Lifts over the button again, so a press that was still alive would run the action. With
        // subviews only there is no drag to take the touch, but the press has ended by itself: y =
        // 175 is 45 points below the button's edge at 130.
        host.touchUp({100, 100});
        EXPECT_EQ(*log, c.dragLog) << c.name;
        if (c.mask == GestureMask::all) {
            EXPECT_EQ(*pressed, (std::vector<bool>{true, false})) << c.name;
        }
    }
}

TEST(Gestures, AButtonsPressEndsWhenTheTouchGoesFarFromIt) {
    int taps = 0;
    PressLog style;
    auto pressed = style.pressed;
    TreeHost host(Button([&taps] { ++taps; }, ColorView(blue).frame(60, 60)).buttonStyle(style), {200, 200});
    // The button spans 70…130; the press reaches 20 points beyond.
    host.touchDown({128, 100});
    // 15 points past the edge at 130, within the 20 allowed, so lifting there still runs the
    // action.
    host.touchMove({145, 100});  // just off its edge: still pressed
    EXPECT_TRUE(host.touchUp({145, 100}));
    EXPECT_EQ(taps, 1);

    pressed->clear();
    host.touchDown({100, 100});
    // 25 points past the edge, so the press ends at this move.
    host.touchMove({155, 100});  // too far
    host.touchMove({100, 100});  // back: the press does not come back
    EXPECT_FALSE(host.touchUp({100, 100}));
    EXPECT_EQ(taps, 1);
    // A press that came back on the return would have added a second true.
    EXPECT_EQ(*pressed, (std::vector<bool>{true, false}));

    host.touchDown({100, 100});
    host.touchCancel();
    EXPECT_EQ(taps, 1);
    // After a cancel the button must be drawn unpressed again, or it would stay highlighted.
    EXPECT_FALSE(pressed->back());
}

// The window's hit test finds the view a touch goes to, and the tree's gestures take the touch from
// what that test found there: one hit test per touch. What was found before the tree changed is
// not taken for a touch that begins after.
TEST(Gestures, AWindowHitTestsATouchOnceAndTheTreeTakesWhatItFound) {
    ManualClock clock;
    auto asked = std::make_shared<int>(0);
    auto log = std::make_shared<std::string>();
    // Both buttons count into the same number, so the total covers the whole tree.
    auto button = [&](const char* name) { return Button([log, name] { *log += name; }, CountedSquare(asked).frame(100, 100)); };
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 200});
    auto hosting = std::make_shared<HostingController>(ZStack({button("a")}));
    window->setRootViewController(hosting);
    window->makeKeyAndVisible();
    Canvas canvas(200, 200);
    // Hit testing needs the frames that layout sets, so one rendering comes before any touch. The
    // counter is reset after it so that only the touch is counted.
    window->render(canvas);  // laid out at the window's size
    *asked = 0;

    window->sendTouch(Window::TouchPhase::began, {100, 100});
    window->sendTouch(Window::TouchPhase::ended, {100, 100});
    EXPECT_EQ(*log, "a");
    // A second test in the tree after the window's own would make this 2.
    EXPECT_EQ(*asked, 1);

    HostingView& view = hosting->hostingView();
    // Leaves a found result behind without a touch to use it, which the change of the root view
    // then makes out of date.
    ASSERT_EQ(view.hitTest({100, 100}), &view);
    hosting->setRootView(ZStack({button("a"), button("b")}));  // b now lies over a
    view.touchesBegan({100, 100});
    view.touchesEnded({100, 100});
    // A touch that used the earlier result would have gone to the first button and logged "aa".
    EXPECT_EQ(*log, "ab");
    // The application object is shared by all tests in the process, so the window is taken out of
    // it again.
    Application::shared().removeWindow(*window);
}

TEST(Gestures, APointerTouchReachesTheWindowAtMostOncePerFrame) {
    ManualClock clock;
    using Phase = Window::TouchPhase;
    // Holds what was delivered and when, in whole milliseconds, so that the list can be compared
    // exactly without stumbling over small floating-point differences.
    struct Delivery {
        Phase phase;
        Point point;
        double at;
        bool operator==(const Delivery&) const = default;
    };
    std::vector<Delivery> got;
    // The time is read inside the callback, so it is the moment of delivery and not that of the
    // mouse event.
    TouchPacer pacer([&](Phase phase, Point p) { got.push_back({phase, p, std::round(clock.elapsed() * 1000)}); });
    const double frame = TouchPacer::frameInterval;

    pacer.moved({1, 1});  // no touch held: nothing
    pacer.began({0, 0});
    clock.advance(0.002);
    pacer.moved({0, 5});
    clock.advance(0.002);
    pacer.moved({0, 9});  // merged into the latest
    // Together with the two steps of 0.002 s this is exactly one frame after the touch began, so
    // the waiting move is due.
    clock.advance(frame - 0.004);
    pacer.deliverDue();
    clock.advance(0.003);
    pacer.moved({0, 12});
    pacer.ended({0, 14});  // supersedes the waiting move, and waits for its frame
    // Only 0.003 s after the last delivery, so this call must hand over nothing; the end stays
    // waiting for the rest of the frame.
    pacer.deliverDue();
    EXPECT_NEAR(*pacer.timeUntilDue(), frame - 0.003, 1e-9);
    clock.advance(frame - 0.003);
    pacer.deliverDue();
    // Nothing waits any more, so there is no time to report.
    EXPECT_FALSE(pacer.timeUntilDue());
    pacer.cancelled();  // lifted already: nothing

    // A new touch goes out at once, even at the same moment as the previous end.
    pacer.began({5, 5});
    pacer.moved({5, 30});
    pacer.cancelled();  // at once; the waiting move is dropped
    // Lets another frame pass to show that the dropped move does not turn up late. The cancel
    // keeps the earlier time t because it did not wait.
    clock.advance(frame);
    pacer.deliverDue();

    const double f = std::round(frame * 1000);
    // Rounded after doubling, as the recorded times are. With a frame of 1/60 s, f is 17 and t is
    // 33, not 34.
    const double t = std::round((2 * frame) * 1000);
    EXPECT_EQ(got, (std::vector<Delivery>{{Phase::began, {0, 0}, 0},
                                          {Phase::moved, {0, 9}, f},
                                          {Phase::ended, {0, 14}, t},
                                          {Phase::began, {5, 5}, t},
                                          {Phase::cancelled, {}, t}}));
}

namespace {
// Fills the part of the event that matches its type. A motion event carries the buttons held
// during it as a mask, while a button event names the one that changed, so held has no effect on
// presses and lifts.
void pushMouse(Uint32 type, int x, int y, bool held) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL copies the event into its queue, so the local one may go out of scope.
    SDL_PushEvent(&e);
}

void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}
}  // namespace

// Under SDL's dummy video driver: no display is needed.
TEST(Gestures, TheWindowHostTurnsMouseEventsIntoADragAndCancelsItWhenThePointerLeaves) {
    // Has to come before the WindowHost, because SDL picks its driver when video starts. The last
    // argument overrides a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowHost host({.title = "test", .scale = 1});
    auto log = std::make_shared<DragLog>();
    // Centred in the 390 × 844 frame, the square spans 145…245 across and 372…472 down, so a press
    // at (195, 420) lands on it.
    auto hosting = std::make_shared<HostingController>(DragProbe(log, 10).frame(390, 844).ignoresSafeArea());
    host.window()->setRootViewController(hosting);
    // One turn of the loop lays the tree out, so that the square exists before it is looked up and
    // touched.
    host.runOnce(0);
    Node* square = hosting->hostingView().host().findType<DragProbe>();
    ASSERT_NE(square, nullptr);

    pushMouse(SDL_MOUSEMOTION, 195, 300, false);  // hovering is no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 195, 420, false);
    // 5 points, below the minimum of 10. Whether it is delivered or merged into the next move, it
    // adds no change.
    pushMouse(SDL_MOUSEMOTION, 195, 425, true);
    pushMouse(SDL_MOUSEMOTION, 200, 450, true);
    // Events go through the queue and may wait for their frame, so the loop runs until the result
    // shows instead of a fixed number of turns.
    host.runUntil([&] { return !log->changes.empty(); });
    EXPECT_EQ(log->changes.size(), 1u);
    EXPECT_EQ(log->changes[0].translation, (Size{5, 30}));
    EXPECT_NE(hosting->hostingView().host().findText("active"), nullptr);

    pushMouse(SDL_MOUSEBUTTONUP, 200, 460, false);
    host.runUntil([&] { return !log->ends.empty(); });
    EXPECT_EQ(log->ends[0].translation, (Size{5, 40}));
    EXPECT_NE(hosting->hostingView().host().findText("idle"), nullptr);

    // The pointer leaving the window cancels the touch: the state resets, the drag never ends.
    pushMouse(SDL_MOUSEBUTTONDOWN, 195, 420, false);
    pushMouse(SDL_MOUSEMOTION, 195, 470, true);
    // The first drag left two changes, its move and its lift; this move makes the third.
    host.runUntil([&] { return log->changes.size() == 3; });
    EXPECT_NE(hosting->hostingView().host().findText("active"), nullptr);
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    // Comes after the pointer has left, so it finds no touch to end.
    pushMouse(SDL_MOUSEBUTTONUP, 195, 480, false);
    host.runUntil([&] { return hosting->hostingView().host().findText("idle") != nullptr; });
    // One more turn gives a late end the chance to show up before the count is checked.
    host.runOnce(0);
    EXPECT_EQ(log->ends.size(), 1u);
}
