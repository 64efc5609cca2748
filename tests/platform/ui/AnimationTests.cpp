/*
 * Checks animation from the bare curves up to what a view tree draws. Small views hand their State
 * to the test, which changes it, usually inside withAnimation, advances a ManualClock and then
 * reads the shown value or the recorded display list. A TreeHost keeps two sets of values: those
 * the views were last built with, which jump to the end at once, and the presented ones, which
 * travel there. A view's body has to run before the test can write to its state, because it is the
 * body that passes the handle out.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/detail/TransformModifier.hpp"

using namespace platform;

namespace {

const Animation kSpring = Animation::interpolatingSpring(1, 250, 8, 0);

// The pop of the status badges: grow to 1.3 and spring back, both issued in one call.
struct Pop : View<Pop> {
    State<double> scale{1.0};
    double step;
    bool linearGrowth;
    Pop(double step, bool linearGrowth) : step(step), linearGrowth(linearGrowth) {}
    AnyView body() const override {
        // The copy refers to the same stored value as the member, so the appearance handler can
        // keep it and still change this view after body has returned.
        auto s = scale;
        Animation grow = linearGrowth ? Animation::linear(step).delay(step) : kSpring.delay(step);
        // Starts one step after the growth does. Both delays count from the same call, so the
        // return may set in while the growing spring is still swinging.
        Animation back = kSpring.delay(2 * step);
        return Rectangle().fill(Color::white()).frame(92, 92).scaleEffect(*scale).onAppear([s, grow, back] {
            withAnimation(grow, [&] { s.set(1.3); });
            withAnimation(back, [&] { s.set(1.0); });
        });
    }
};

// Reads the scale as shown at the clock's present time, after letting the tree take up pending
// changes. A missing node gives NAN, which fails every EXPECT_NEAR instead of passing by chance.
double shownScale(TreeHost& host) {
    host.update();
    Node* node = host.findName("Scale");
    return node ? host.graph().animations().presentedValues(*node).at(1) : NAN;
}

// An offset written from outside, under precedence tests' modifiers.
struct Handles {
    // These states are only placeholders until Mover's body has run and put its own in their
    // place.
    State<double> x{0};
    State<int> key{0};
};

// A view whose offset can sit under a keyed animation, an implicit one, both or neither, so the
// tests can see which of them rules a change.
struct Mover : View<Mover> {
    State<double> x{0};
    State<int> key{0};
    bool keyed;
    bool implicit;
    std::shared_ptr<Handles> handles;
    Mover(bool keyed, bool implicit, std::shared_ptr<Handles> h) : keyed(keyed), implicit(implicit), handles(std::move(h)) {}
    AnyView body() const override {
        handles->x = x;
        handles->key = key;
        AnyView v = Rectangle().fill(Color::black()).frame(10, 10).offset(*x, 0);
        // Applied first and so nearer to the offset than the implicit animation, which wraps it;
        // the order of these two lines decides which one is innermost.
        if (keyed) v = v.animation(Animation::linear(1), *key);
        if (implicit) v = v.animation(Animation::linear(2));
        return v;
    }
};

double shownOffset(TreeHost& host) {
    host.update();
    Node* node = host.findName("Offset");
    return node ? host.graph().animations().presentedValues(*node).at(0) : NAN;
}

}  // namespace

TEST(Animation, CurvesRunFromTheirStartToTheirEnd) {
    struct Case {
        Animation animation;
        double at;
        double expected;
    };
    // Ease in and ease out mirror each other, so their values half-way add up to 1. A delay shifts
    // the whole curve: at 1 s, linear(1) delayed by 0.5 s is only half done. A duration of 0
    // counts as complete.
    const Case cases[] = {
        {Animation::linear(1), 0.25, 0.25},
        {Animation::easeInOut(0.3), 0.15, 0.5},
        {Animation::easeInOut(0.3), 0, 0},
        {Animation::easeInOut(0.3), 0.3, 1},
        {Animation::easeIn(1), 0.5, 0.3153},
        {Animation::easeOut(1), 0.5, 0.6847},
        {Animation::linear(1).delay(0.5), 0.5, 0},
        {Animation::linear(1).delay(0.5), 1, 0.5},
        {Animation::defaultAnimation(), 0.35, 1},
        {Animation::linear(0), 0.01, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.animation.progress(c.at), c.expected, 1e-3) << c.at;
    EXPECT_EQ(Animation::defaultAnimation(), Animation::easeInOut(0.35));
}

TEST(Animation, SpringsFollowTheirPhysicalConstants) {
    // Mass 1, stiffness 250, damping 8: damping ratio 8 / (2·√250) ≈ 0.253, period ≈ 0.41 s,
    // overshoot ≈ 44 % half a period in.
    double omega = std::sqrt(250.0);
    // Damping slows the swing from ω ≈ 15.8 to about 15.3 radians a second, so half a period lasts
    // about 0.205 s. By then the swing has shrunk to exp(-4 * 0.205) ≈ 0.44 of its size, which is
    // the overshoot expected below.
    double wd = omega * std::sqrt(1 - 0.253 * 0.253);
    double half = M_PI / wd;
    EXPECT_NEAR(half * 2, 0.41, 0.005);
    EXPECT_NEAR(kSpring.progress(half), 1.44, 0.005);
    double peak = 0;
    // Samples every millisecond of the first second to show that no other moment goes higher than
    // the first peak.
    for (double t = 0; t < 1; t += 0.001) peak = std::max(peak, kSpring.progress(t));
    EXPECT_NEAR(peak, 1.44, 0.005);
    EXPECT_FALSE(kSpring.isFinished(1.0));
    EXPECT_TRUE(kSpring.isFinished(2.0));
    // Exactly 1: a finished spring gives its end value and not the tiny rest of its swing. Later
    // tests compare settled values without tolerance because of this.
    EXPECT_EQ(kSpring.progress(2.0), 1);

    // spring(response, fraction): stiffness (2π / response)², damping 4π·fraction / response.
    Animation byResponse = Animation::spring(0.5, 0.5);
    double k = std::pow(2 * M_PI / 0.5, 2);
    // With a response and a fraction of 0.5 the stiffness is about 157.9 and the damping about
    // 12.57.
    Animation physical = Animation::interpolatingSpring(1, k, 4 * M_PI * 0.5 / 0.5);
    for (double t : {0.05, 0.2, 0.4}) EXPECT_NEAR(byResponse.progress(t), physical.progress(t), 1e-12);
    EXPECT_NEAR(Animation::spring(0.5, 1).progress(5), 1, 1e-9);  // critically damped: no overshoot
}

TEST(Animation, AnEaseInOutChangeIsHalfWayAtHalfTime) {
    ManualClock clock;
    struct Fader : View<Fader> {
        State<double> opacity{0.2};
        std::shared_ptr<State<double>> out;
        explicit Fader(std::shared_ptr<State<double>> o) : out(std::move(o)) {}
        AnyView body() const override {
            *out = opacity;
            return Rectangle().fill(Color::black()).frame(20, 20).opacity(*opacity);
        }
    };
    auto handle = std::make_shared<State<double>>(0.0);
    TreeHost host(Fader(handle), {100, 100});
    // Runs the body, after which handle refers to the view's opacity, 0.2, and no longer to the
    // 0.0 it was made with.
    host.update();
    withAnimation(Animation::easeInOut(0.3), [&] { handle->set(1.0); });
    // Looks at what is drawn, not at the animation's own values. An opacity below 1 is recorded as
    // a layer, so a list without a layer means fully opaque.
    auto layerOpacity = [&] {
        for (const auto& item : host.record().items()) {
            if (item.kind == DisplayItem::Kind::pushLayer) return item.opacity;
        }
        return 1.0;  // no layer: fully opaque
    };
    EXPECT_NEAR(layerOpacity(), 0.2, 1e-9);
    clock.advance(0.15);
    // Half-way from 0.2 to 1.0: 0.2 + 0.8 * 0.5 = 0.6.
    EXPECT_NEAR(layerOpacity(), 0.6, 1e-6);
    EXPECT_TRUE(host.graph().isAnimating());
    clock.advance(0.15);
    EXPECT_NEAR(layerOpacity(), 1.0, 1e-9);
    // A little past the end, so that the next update finds the animation over and drops it.
    clock.advance(0.01);
    host.update();
    EXPECT_FALSE(host.graph().isAnimating());
}

TEST(Animation, TheInnermostAnimationWins) {
    // Keyed linear 1 s inside implicit linear 2 s inside withAnimation(linear 4 s); 0 → 100 and
    // looked at after 0.5 s.
    struct Case {
        // Which modifiers the view has, whether the key changes along with the offset, and whether
        // the change is made inside withAnimation. After 0.5 s a 1 s animation shows 50, a 2 s one
        // 25, a 4 s one 12.5, and none at all 100.
        bool keyed, implicit, keyChanges, inTransaction;
        double expected;
    };
    const Case cases[] = {
        {true, true, true, true, 50},      // the keyed one, its value changed
        {true, true, false, true, 25},     // keyed value unchanged: the implicit one
        {true, false, false, true, 12.5},  // keyed value unchanged: the transaction's
        {true, false, false, false, 100},  // keyed value unchanged, no transaction: no animation
        {false, true, false, false, 25},   // an implicit one animates a plain change
        {false, false, false, true, 12.5},
        {false, false, false, false, 100},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        auto handles = std::make_shared<Handles>();
        TreeHost host(Mover(c.keyed, c.implicit, handles), {200, 100});
        host.update();
        // Both writes belong to one change, so the keyed animation meets the new offset together
        // with its new key.
        auto change = [&] {
            handles->x.set(100);
            if (c.keyChanges) handles->key.set(1);
        };
        if (c.inTransaction) {
            withAnimation(Animation::linear(4), change);
        } else {
            change();
        }
        // No update is asked for between the change and this advance, so the expected values hold
        // only if the animation counts its time from the change itself.
        clock.advance(0.5);
        EXPECT_NEAR(shownOffset(host), c.expected, 1e-6) << c.keyed << c.implicit << c.keyChanges << c.inTransaction;
    }
}

TEST(Animation, OverlappingChangesOfOnePropertyAddUp) {
    struct Case {
        double step;
        bool linearGrowth;
        double at;
        double expected;
        double tolerance;
    };
    // Each change keeps its own course and the contributions are summed: 1 + 0.3 * p(at - step) -
    // 0.3 * p(at - 2 * step), with p the progress of the change in question. At 0.32 the growth is
    // 0.17 s old and the return 0.02 s, so 1 + 0.3 * 1.366 - 0.3 * 0.047 ≈ 1.40. At 0.505 in the
    // linear case the return is at its peak: 1.3 - 0.3 * 1.44 ≈ 0.87. With a step of 0 both terms
    // are equal at every moment.
    const Case cases[] = {
        {0.15, false, 0.10, 1.0, 1e-12},   // before the first delay
        {0.15, false, 0.32, 1.40, 0.01},   // error cross: peak
        {0.15, false, 0.53, 0.83, 0.01},   // error cross: dip
        {0.15, true, 0.30, 1.30, 1e-9},    // checkmark: grown linearly
        {0.15, true, 0.505, 0.87, 0.01},   // checkmark: dip
        {0.15, false, 2.5, 1.0, 1e-12},    // settled
        {0, false, 0.05, 1.0, 1e-12},      // no step: the two springs cancel
        {0, false, 0.2, 1.0, 1e-12},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        TreeHost host(Pop(c.step, c.linearGrowth), {200, 200});
        // The first update makes the view appear, which issues both changes at time 0 of the
        // clock.
        host.update();
        clock.advance(c.at);
        EXPECT_NEAR(shownScale(host), c.expected, c.tolerance) << c.step << " at " << c.at;
    }
}

TEST(Animation, RepeatForeverGoesBackAndForthAndStopsWithItsView) {
    ManualClock clock;
    // Starts an endless animation as it appears: 0.75 s from 1.8 to 2.0 and 0.75 s back again.
    struct Pulse : View<Pulse> {
        State<bool> big{false};
        AnyView body() const override {
            auto b = big;
            return Rectangle().fill(Color::black()).frame(40, 40).scaleEffect(*big ? 2.0 : 1.8).onAppear([b] {
                withAnimation(Animation::easeOut(0.75).repeatForever(true), [&] { b.set(true); });
            });
        }
    };
    struct Screen : View<Screen> {
        std::shared_ptr<State<bool>> shownOut;
        State<bool> shown{true};
        explicit Screen(std::shared_ptr<State<bool>> s) : shownOut(std::move(s)) {}
        AnyView body() const override {
            *shownOut = shown;
            // Hiding takes Pulse out of the tree altogether, and its animation has to go with it.
            return ZStack({If(*shown, Pulse())});
        }
    };
    auto shown = std::make_shared<State<bool>>(true);
    TreeHost host(Screen(shown), {100, 100});
    host.update();
    // The shape of the curve does not depend on its duration, so half-way through 0.75 s has the
    // same progress as half-way through 1 s. The way back runs the curve in reverse, so 1.125 s,
    // which is 0.375 s before the end of the period, shows the same scale as 0.375 s.
    const double easeOutHalf = Animation::easeOut(1).progress(0.5);
    struct Sample {
        double at;
        double expected;
    };
    // Quarter periods of the 1.5 s back-and-forth.
    const Sample samples[] = {{0.375, 1.8 + 0.2 * easeOutHalf}, {0.75, 2.0}, {1.125, 1.8 + 0.2 * easeOutHalf},
                              {1.5, 1.8},   {2.25, 2.0},         {3.0, 1.8}};
    double at = 0;
    for (const auto& s : samples) {
        // The samples give times since the start, while the clock moves by differences.
        clock.advance(s.at - at);
        at = s.at;
        EXPECT_NEAR(shownScale(host), s.expected, 1e-6) << s.at;
        EXPECT_TRUE(host.graph().isAnimating());
    }
    // An animation that never ends would keep the graph animating for good if it outlived its
    // view.
    shown->set(false);
    host.update();
    EXPECT_FALSE(host.graph().isAnimating());
}

TEST(Animation, LayoutChangesInsideAnAnimatedChangeMoveAndResizeViews) {
    ManualClock clock;
    struct Column : View<Column> {
        State<double> top{100};
        std::shared_ptr<State<double>> out;
        explicit Column(std::shared_ptr<State<double>> o) : out(std::move(o)) {}
        AnyView body() const override {
            *out = top;
            // The rectangle below is half as high as top and is pushed along by it, so one change
            // both moves and resizes it.
            return VStack(0.0, {ColorView(Color::black()).frame(100, *top), Rectangle().fill(Color::white()).frame(50, *top / 2)});
        }
    };
    auto top = std::make_shared<State<double>>(0.0);
    TreeHost host(Column(top), {200, 800});
    Node* rect = host.findName("Rectangle");
    ASSERT_NE(rect, nullptr);
    // The laid-out frame, as opposed to the presented one used further down. It jumps to its final
    // value with the update, which is why both ends can be noted before the clock moves.
    const Rect before = rect->frame();
    withAnimation(Animation::linear(1), [&] { top->set(300); });
    host.update();
    const Rect after = rect->frame();
    // If the layout put the rectangle at the same height both times, the half-way check below
    // would prove nothing about movement.
    ASSERT_NE(before.origin.y, after.origin.y);
    clock.advance(0.5);
    host.update();
    Rect shown = host.graph().animations().presentedFrame(*rect);
    EXPECT_NEAR(shown.origin.y, (before.origin.y + after.origin.y) / 2, 1e-6);
    EXPECT_NEAR(shown.size.height, 100, 1e-6);  // 50 → 150
    // Drawn there: the rectangle's fill is recorded in its shown frame.
    const auto& items = host.record().items();
    bool found = false;
    // Looks for a transform directly followed by a white fill; white tells the rectangle from the
    // black view above it. Writing i + 1 < size keeps the pair within the list, even an empty one,
    // where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].kind == DisplayItem::Kind::pushTransform && items[i + 1].kind == DisplayItem::Kind::fill &&
            std::get_if<Color>(&items[i + 1].paint) && *std::get_if<Color>(&items[i + 1].paint) == Color::white()) {
            EXPECT_NEAR(items[i].transform.ty, shown.origin.y, 1e-6);
            EXPECT_NEAR(items[i + 1].path.boundingRect().height(), 100, 1e-6);
            found = true;
        }
    }
    // Without this the test would pass if the pair never turned up.
    EXPECT_TRUE(found);
    clock.advance(0.6);
    host.update();
    EXPECT_FALSE(host.graph().isAnimating());
    EXPECT_EQ(host.graph().animations().presentedFrame(*rect), after);
}

namespace {

// Any view made from one number, changed from 0 to 1 under a 1 s linear animation.
struct Probe : View<Probe> {
    State<double> value{0};
    // Called only with the values the state has been set to, 0 and then 1. What lies between comes
    // from the animation, so a test such as v > 0 picks the end value and not a moment on the way.
    std::function<AnyView(double)> make;
    std::shared_ptr<State<double>> out;
    Probe(std::function<AnyView(double)> m, std::shared_ptr<State<double>> o) : make(std::move(m)), out(std::move(o)) {}
    AnyView body() const override {
        *out = value;
        return make(*value);
    }
};

// A bar filling `fraction` of its width, animatable through it.
struct Bar : Shape<Bar> {
    double fraction = 0;
    explicit Bar(double f) : fraction(f) {}
    // The getter and setter are the way in for the animation: it blends the numbers of the old and
    // the new shape and puts the result into a shape whose path is then drawn.
    double animatableData() const { return fraction; }
    void setAnimatableData(double v) { fraction = v; }
    Path path(const Rect& r) const override { return Path::rect(Rect(0, 0, r.width() * fraction, r.height())); }
};

// The same bar without animatable data: it jumps.
struct StaticBar : Shape<StaticBar> {
    // With nothing to blend, the path is drawn at once for the new fraction.
    double fraction = 0;
    explicit StaticBar(double f) : fraction(f) {}
    Path path(const Rect& r) const override { return Path::rect(Rect(0, 0, r.width() * fraction, r.height())); }
};

// Twenty points at x = 5k, all at height 40 × v; its forty coordinates are its animatable data.
struct Zigzag : Shape<Zigzag> {
    std::array<double, 40> coordinates{};
    explicit Zigzag(double v) {
        // Even places hold x and odd places y. Only the y values differ between two shapes, but
        // all forty numbers have to pass through the blend.
        for (std::size_t k = 0; k < 20; ++k) coordinates[2 * k] = 5.0 * k, coordinates[2 * k + 1] = 40 * v;
    }
    std::array<double, 40> animatableData() const { return coordinates; }
    void setAnimatableData(const std::array<double, 40>& v) { coordinates = v; }
    Path path(const Rect&) const override {
        Path p;
        // Each point adds one element, the first included, so the test can match elements and
        // points by index.
        for (std::size_t k = 0; k < 20; ++k) p.addLineTo(Point{coordinates[2 * k], coordinates[2 * k + 1]});
        return p;
    }
};

// A flat line, whose bounding width therefore shows directly how much of it a trim leaves.
struct Line : Shape<Line> {
    Path path(const Rect& r) const override {
        Path p;
        p.moveTo(Point{0, 0});
        p.addLineTo(Point{r.width(), 0});
        return p;
    }
};

// The pointer leads into the list and is good only as long as that list is; it is null when no
// item is of that kind.
const DisplayItem* firstItem(const DisplayList& list, DisplayItem::Kind kind) {
    for (const auto& item : list.items()) {
        if (item.kind == kind) return &item;
    }
    return nullptr;
}

// A missing item or a paint that is not a plain colour becomes clear, which then simply fails the
// comparison with the expected colour.
Color paintColor(const DisplayItem* item) {
    const Color* c = item ? std::get_if<Color>(&item->paint) : nullptr;
    return c ? *c : Color::clear();
}

}  // namespace

TEST(Animation, AnimatablePropertiesShowTheValuesInBetween) {
    // Half-way between black and white, which the colour cases expect at 0.5 s.
    const Color grey = Color::gray(0.5);
    struct Case {
        const char* name;
        std::function<AnyView(double)> make;
        std::function<void(const DisplayList&)> check;
    };
    const Case cases[] = {
        {"fill colour", [](double v) { return Rectangle().fill(v > 0 ? Color::white() : Color::black()).frame(10, 10); },
         [&](const DisplayList& l) { EXPECT_EQ(paintColor(firstItem(l, DisplayItem::Kind::fill)), grey); }},
        {"foreground colour",
         [](double v) { return Rectangle().frame(10, 10).foregroundColor(v > 0 ? Color::white() : Color::black()); },
         [&](const DisplayList& l) { EXPECT_EQ(paintColor(firstItem(l, DisplayItem::Kind::fill)), grey); }},
        {"shape data", [](double v) { return Bar(v).frame(100, 10); },
         [](const DisplayList& l) { EXPECT_NEAR(firstItem(l, DisplayItem::Kind::fill)->path.boundingRect().width(), 50, 1e-9); }},
        {"every number of a shape's data, and its colour",
         [](double v) { return Zigzag(v).fill(v > 0 ? Color::white() : Color::black()).frame(100, 50); },
         [&](const DisplayList& l) {
             const DisplayItem* fill = firstItem(l, DisplayItem::Kind::fill);
             ASSERT_EQ(fill->path.elements().size(), 20u);
             for (std::size_t k = 0; k < 20; ++k) {
                 // Half-way from height 0 to 40, with x unchanged.
                 EXPECT_EQ(fill->path.elements()[k].points[0], (Point{5.0 * k, 20})) << k;
             }
             EXPECT_EQ(paintColor(fill), grey);
         }},
        {"shape without data", [](double v) { return StaticBar(v).frame(100, 10); },
         [](const DisplayList& l) { EXPECT_NEAR(firstItem(l, DisplayItem::Kind::fill)->path.boundingRect().width(), 100, 1e-9); }},
        {"trim", [](double v) { return Line().trim(0, 0.2 + 0.8 * v).stroke(Color::black(), 2).frame(100, 10); },
         [](const DisplayList& l) { EXPECT_NEAR(firstItem(l, DisplayItem::Kind::stroke)->path.boundingRect().width(), 60, 1e-6); }},
        {"turn about an axis",
         [](double v) { return Rectangle().frame(10, 10).rotation3DEffect(Angle::degrees(120 * v), {0, 1, 0}); },
         [](const DisplayList& l) {
             // The angle animates (60° half-way), not the projection.
             auto turned = ProjectiveTransform::rotation3D(Angle::degrees(60), {0, 1, 0}, {100, 100}, 0, 10);
             const DisplayItem* item = firstItem(l, DisplayItem::Kind::pushProjection);
             ASSERT_NE(item, nullptr);
             // The 10x10 view sits in the middle of a 200x200 host, so these are two opposite
             // corners of it around the turning point (100, 100).
             for (Point corner : {Point{95, 95}, Point{105, 105}}) {
                 EXPECT_NEAR(item->projection.apply(corner)->x, turned.apply(corner)->x, 1e-9);
                 EXPECT_NEAR(item->projection.apply(corner)->y, turned.apply(corner)->y, 1e-9);
             }
         }},
        {"rotation", [](double v) { return Rectangle().frame(10, 10).rotationEffect(Angle::degrees(90 * v)); },
         [](const DisplayList& l) {
             for (const auto& item : l.items()) {
                 // Pure translations are recorded as transforms too; a b other than 0 picks out
                 // the rotation. Half of 90° is 45°, whose sine is expected.
                 if (item.kind == DisplayItem::Kind::pushTransform && item.transform.b != 0) {
                     EXPECT_NEAR(item.transform.b, std::sin(M_PI / 4), 1e-9);
                     return;
                 }
             }
             ADD_FAILURE() << "no rotation drawn";
         }},
        {"offset", [](double v) { return Rectangle().frame(10, 10).offset(0, 40 * v); },
         [](const DisplayList& l) { EXPECT_NEAR(firstItem(l, DisplayItem::Kind::pushTransform)->transform.ty, 20, 1e-9); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto value = std::make_shared<State<double>>(0.0);
        TreeHost host(Probe(c.make, value), {200, 200});
        // Draws the value 0 first, which gives the animation something to start from and links
        // value to the view's state.
        host.update();
        withAnimation(Animation::linear(1), [&] { value->set(1); });
        clock.advance(0.5);
        c.check(host.record());
    }
}

TEST(Animation, APlainWriteThenAnAnimatedOneJumpsAndThenAnimates) {
    // The arrow hint: its start angle is set without animation, then the final one with the spring,
    // in one appearance handler; each appearance turns it again.
    ManualClock clock;
    struct Arrow : View<Arrow> {
        State<double> degrees{0};
        AnyView body() const override {
            auto d = degrees;
            return Rectangle().frame(10, 40).rotationEffect(Angle::degrees(*degrees)).onAppear([d] {
                // This write has to take effect by itself before the animated one. If the two were
                // merged, the angle would go from 0 to 0 and nothing would turn.
                d.set(-90);
                withAnimation(kSpring, [&] { d.set(0); });
            });
        }
    };
    struct Screen : View<Screen> {
        State<bool> shown{true};
        std::shared_ptr<State<bool>> out;
        explicit Screen(std::shared_ptr<State<bool>> o) : out(std::move(o)) {}
        AnyView body() const override {
            *out = shown;
            return ZStack({ColorView(Color::white()), If(*shown, Arrow())});
        }
    };
    auto shown = std::make_shared<State<bool>>(true);
    TreeHost host(Screen(shown), {100, 100});
    auto angle = [&] {
        host.update();
        // The presented rotation is in radians, so it is turned into degrees for comparison with
        // the view's own numbers.
        Node* node = host.findType<TransformModifier>();
        return node ? host.graph().animations().presentedValues(*node).at(0) * 180 / M_PI : NAN;
    };
    // Half a period of the spring, when its overshoot is greatest: -90 + 90 * 1.44 ≈ 39.6°.
    const double half = M_PI / (std::sqrt(250.0) * std::sqrt(1 - 0.253 * 0.253));
    EXPECT_NEAR(angle(), -90, 1e-9);
    clock.advance(half);
    EXPECT_NEAR(angle(), -90 + 90 * kSpring.progress(half), 1e-6);  // ≈ +40°: the overshoot
    EXPECT_GT(angle(), 35);
    clock.advance(2);
    // The spring is over 2 s old by now and finished, so the angle is exactly 0.
    EXPECT_EQ(angle(), 0);
    shown->set(false);
    // This update lets the view leave the tree. Without it the two writes would cancel out, and
    // the arrow would not appear a second time.
    host.update();
    shown->set(true);
    EXPECT_NEAR(angle(), -90, 1e-9);
}

// A text whose frame animates (a new, longer message in a column of fixed width) is drawn with the
// lines of its new layout at every moment, centred in its frame on the way as its centred lines are:
// wrapped again to the width on the way, it took more lines than that frame holds.
TEST(Animation, ATextKeepsItsLaidOutLinesWhileItsFrameAnimates) {
    ManualClock clock;
    // A local struct cannot use this variable, so the body below repeats the words; the two have
    // to stay the same, because findText and drawn search for this string.
    const std::string longer = "Tilt the top away from you";
    struct Message : View<Message> {
        State<int> which{0};
        std::shared_ptr<State<int>> out;
        explicit Message(std::shared_ptr<State<int>> o) : out(std::move(o)) {}
        AnyView body() const override {
            *out = which;
            return VStack({Text::verbatim(*which == 0 ? "Level" : "Tilt the top away from you")})
                .multilineTextAlignment(TextAlignment::center)
                .frame(120, 300);
        }
    };
    auto which = std::make_shared<State<int>>(0);
    TreeHost host(Message(which), {200, 400});
    // Shows that the short text is in place, and with it that the body has run and which can be
    // written.
    ASSERT_NE(host.findText("Level"), nullptr);
    withAnimation(Animation::linear(1), [&] { which->set(1); });
    host.update();
    Node* node = host.findText(longer);
    ASSERT_NE(node, nullptr);
    const Rect laidOut = node->frame();
    // Returns a copy of the item, so the frames collected below do not depend on later recordings.
    // An empty item means the text was not drawn, which the checks on item.text catch.
    auto drawn = [&] {
        for (const DisplayItem& item : host.record().items()) {
            if (item.kind == DisplayItem::Kind::text && item.text->text() == longer) return item;
        }
        return DisplayItem{};
    };
    std::vector<std::pair<DisplayItem, Rect>> frames;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The drawn item and the presented frame are taken at the same clock time, at 0, 0.25, 0.5
        // and 0.75 s, so the two can be compared.
        frames.push_back({drawn(), host.graph().animations().presentedFrame(*node)});
        clock.advance(0.25);
    }
    // Moves from 1 s to 1.25 s, past the end of the animation, to draw the text at rest.
    clock.advance(0.25);
    const DisplayItem atRest = drawn();
    ASSERT_TRUE(atRest.text);
    EXPECT_EQ(atRest.origin, laidOut.origin);
    for (const auto& [item, shown] : frames) {
        SCOPED_TRACE(shown.width());
        // Makes sure that each sample was really taken on the way, at least 1 narrower than the
        // final layout; otherwise equal line counts would say nothing.
        ASSERT_LT(shown.width(), laidOut.width() - 1);
        ASSERT_TRUE(item.text);
        EXPECT_EQ(item.text->lineCount(), atRest.text->lineCount());
        // The text keeps the size of its final layout, which can be wider than the frame of the
        // moment, so the centres are compared and not the edges.
        EXPECT_NEAR(item.origin.x + item.text->size().width / 2, shown.midX(), 1e-9);
        EXPECT_NEAR(item.origin.y + item.text->size().height / 2, shown.midY(), 1e-9);
    }
}
