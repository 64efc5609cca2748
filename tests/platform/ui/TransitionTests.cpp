/*
 * Inserts and removes a red rectangle by switching a State<bool>, and checks where it is drawn and
 * how opaque it is while the transition runs. The view's body hands its state out through a shared
 * pointer, so a host must be updated or drawn before the test first sets the flag. A ManualClock
 * moves time by exact steps, which makes "half way" a fixed point. drawnCard() then walks the
 * recorded display list and works out the transform and opacity that reach the red fill.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {

// A 100 × 50 card at the top-left of the screen, shown while a flag holds.
struct Screen : View<Screen> {
    // Filled in by body() with the view's own state. Until then it holds the placeholder the test
    // made, and setting that would not show the card.
    std::shared_ptr<State<bool>> out;
    // None leaves the modifier off altogether, so the card gets the default transition.
    std::optional<AnyTransition> transition;
    std::optional<Animation> implicit;
    State<bool> shown{false};
    Screen(std::shared_ptr<State<bool>> o, std::optional<AnyTransition> t, std::optional<Animation> a = std::nullopt)
        : out(std::move(o)), transition(std::move(t)), implicit(std::move(a)) {}
    AnyView body() const override {
        *out = shown;
        AnyView card = Rectangle().fill(Color::systemRed()).frame(100, 50);
        if (transition) card = card.transition(*transition);
        // The white backdrop holds the stack at 300 × 300 whether or not the card is there. The
        // card's resting place is therefore (0, 0), and a recorded translation is the transition's
        // own shift.
        AnyView stack = ZStack(Alignment::topLeading(), {ColorView(Color::white()).frame(300, 300), If(*shown, card)});
        // The animation is attached to the stack, outside the condition, so it is still in the
        // tree when the card goes.
        return implicit ? stack.animation(*implicit) : stack;
    }
};

// A 200 × 100 reader shown while a flag holds; its red 20 × 20 thumb sits at its bottom-trailing
// corner, placed from the reader's size.
struct ReaderScreen : View<ReaderScreen> {
    std::shared_ptr<State<bool>> out;
    State<bool> shown{false};
    explicit ReaderScreen(std::shared_ptr<State<bool>> o) : out(std::move(o)) {}
    AnyView body() const override {
        *out = shown;
        AnyView reader = GeometryReader([](const GeometryProxy& p) {
            // Depends on the size the reader is given: at 200 × 100 the offset is (180, 80), while
            // a first pass with no size would give (−20, −20).
            return Rectangle().fill(Color::systemRed()).frame(20, 20).offset(p.size.width - 20, p.size.height - 20);
        });
        return ZStack(Alignment::topLeading(), {ColorView(Color::white()).frame(300, 300),
                                                 If(*shown, reader.frame(200, 100).transition(AnyTransition::opacity()))});
    }
};

struct Drawn {
    bool present = false;
    AffineTransform transform;  // where the card's fill lands (root space)
    double opacity = 1;
};

// The red fill as recorded: the transforms and layers around it.
Drawn drawnCard(TreeHost& host) {
    Drawn d;
    // Both stacks start with a neutral entry, so back() is valid for a fill that nothing
    // surrounds.
    std::vector<AffineTransform> transforms{AffineTransform::identity()};
    std::vector<double> opacities{1};
    // A pop does not say what it closes, so the kind of each open push is kept here to tell which
    // stack to shorten.
    std::vector<DisplayItem::Kind> pushes;
    for (const auto& item : host.record().items()) {
        switch (item.kind) {
            case DisplayItem::Kind::pushTransform:
                // Joins the new transform to those already around it, so the top entry leads
                // straight to root space.
                transforms.push_back(item.transform.concatenating(transforms.back()));
                pushes.push_back(item.kind);
                break;
            case DisplayItem::Kind::pushLayer:
                // Nested layers multiply: 0.5 inside 0.5 gives 0.25.
                opacities.push_back(opacities.back() * item.opacity);
                pushes.push_back(item.kind);
                break;
            case DisplayItem::Kind::pushClip:
            case DisplayItem::Kind::pushShadow:
            // These change neither transform nor opacity, but must be noted all the same, or their
            // pop would be taken for that of an outer transform or layer.
            case DisplayItem::Kind::pushMask: pushes.push_back(item.kind); break;
            case DisplayItem::Kind::pop:
                if (pushes.back() == DisplayItem::Kind::pushTransform) transforms.pop_back();
                if (pushes.back() == DisplayItem::Kind::pushLayer) opacities.pop_back();
                pushes.pop_back();
                break;
            case DisplayItem::Kind::fill:
                // Only a plain colour equal to the card's counts; other paints and the white
                // backdrop are passed over. Should several fills match, the last one is returned.
                if (const auto* c = std::get_if<Color>(&item.paint); c && *c == Color::systemRed()) {
                    d = {true, transforms.back(), opacities.back()};
                }
                break;
            default: break;
        }
    }
    return d;
}

}  // namespace

TEST(Transition, ARemovedViewStaysDrawnUntilItsRemovalTransitionEnds) {
    ManualClock clock;
    auto shown = std::make_shared<State<bool>>(false);
    TreeHost host(Screen(shown, AnyTransition::asymmetric(AnyTransition::move(Edge::top), AnyTransition::opacity())), {300, 300});
    // Also runs the body, which puts the live state into `shown` before it is set below.
    EXPECT_FALSE(drawnCard(host).present);

    withAnimation(Animation::linear(1), [&] { shown->set(true); });
    clock.advance(0.5);
    Drawn in = drawnCard(host);
    ASSERT_TRUE(in.present);
    EXPECT_NEAR(in.transform.ty, -25, 1e-9);  // half of its 50 pt height above its place
    // The insertion half only moves, so the card is opaque throughout; the fade belongs to the
    // removal.
    EXPECT_EQ(in.opacity, 1);
    clock.advance(0.5);
    EXPECT_NEAR(drawnCard(host).transform.ty, 0, 1e-9);

    withAnimation(Animation::linear(1), [&] { shown->set(false); });
    clock.advance(0.5);
    Drawn out = drawnCard(host);
    ASSERT_TRUE(out.present);
    EXPECT_NEAR(out.opacity, 0.5, 1e-9);
    // The removal half only fades, so the card stays in place instead of going back up.
    EXPECT_NEAR(out.transform.ty, 0, 1e-9);
    // Leaving: drawn, but neither found nor hit.
    EXPECT_EQ(host.findName("Rectangle"), nullptr);
    // The point is the middle of the card, yet the hit goes to the backdrop behind it.
    EXPECT_EQ(host.hitTest({50, 25}), host.findName("Color"));
    EXPECT_TRUE(host.graph().isAnimating());

    clock.advance(0.5);
    host.update();
    EXPECT_FALSE(drawnCard(host).present);
    EXPECT_FALSE(host.graph().isAnimating());
}

TEST(Transition, InsertionAndRemovalAreImmediateOutsideAnAnimatedChange) {
    ManualClock clock;
    auto shown = std::make_shared<State<bool>>(false);
    TreeHost host(Screen(shown, AnyTransition::opacity()), {300, 300});
    host.update();
    shown->set(true);
    // The clock has not moved since the change. An animated fade would still be at opacity 0 here.
    Drawn d = drawnCard(host);
    EXPECT_TRUE(d.present);
    EXPECT_EQ(d.opacity, 1);
    EXPECT_FALSE(host.graph().isAnimating());
    shown->set(false);
    EXPECT_FALSE(drawnCard(host).present);
    EXPECT_FALSE(host.graph().isAnimating());
}

TEST(Transition, EachTransitionShowsItsEffectHalfWay) {
    // The card is 100 × 50 at (0, 0); inserted under a 1 s linear animation, looked at after 0.5 s.
    struct Case {
        std::optional<AnyTransition> transition;
        bool insertion;
        double opacity, scale, tx, ty;
    };
    // Half way lies midway between the effect and rest. Scaling from 0.8 gives 0.9, and keeping
    // the centre (50, 25) fixed shifts the origin by 50 × 0.1 = 5 and 25 × 0.1 = 2.5. A move
    // travels the card's own size, so 100 wide gives 50 and 50 high gives 25. A slide enters from
    // the leading side and leaves by the trailing one, hence the change of sign.
    const Case cases[] = {
        {std::nullopt, true, 0.5, 1, 0, 0},  // the default: a fade
        {AnyTransition::opacity(), false, 0.5, 1, 0, 0},
        {AnyTransition::scale(0.8), true, 1, 0.9, 5, 2.5},  // about the centre (50, 25)
        {AnyTransition::scale(0, UnitPoint::topLeading()), true, 1, 0.5, 0, 0},
        {AnyTransition::offset(20, -10), true, 1, 1, 10, -5},
        {AnyTransition::move(Edge::leading), true, 1, 1, -50, 0},
        {AnyTransition::move(Edge::bottom), false, 1, 1, 0, 25},
        {AnyTransition::slide(), true, 1, 1, -50, 0},
        {AnyTransition::slide(), false, 1, 1, 50, 0},
        {AnyTransition::opacity().combined(AnyTransition::scale(0.8)), false, 0.5, 0.9, 5, 2.5},
        {AnyTransition::identity(), true, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        auto shown = std::make_shared<State<bool>>(false);
        TreeHost host(Screen(shown, c.transition), {300, 300});
        host.update();
        // A removal needs a card at rest first. It is shown without an animation, so no insertion
        // is still running when the removal starts.
        if (!c.insertion) {
            shown->set(true);
            host.update();
        }
        withAnimation(Animation::linear(1), [&] { shown->set(c.insertion); });
        clock.advance(0.5);
        Drawn d = drawnCard(host);
        ASSERT_TRUE(d.present);
        EXPECT_NEAR(d.opacity, c.opacity, 1e-9);
        EXPECT_NEAR(d.transform.a, c.scale, 1e-9);
        EXPECT_NEAR(d.transform.d, c.scale, 1e-9);
        EXPECT_NEAR(d.transform.tx, c.tx, 1e-9);
        EXPECT_NEAR(d.transform.ty, c.ty, 1e-9);
    }
}

// No withAnimation() here: the animation comes from the view itself. Ease-in-out is symmetric, so
// half of its 0.3 s gives half the opacity.
TEST(Transition, AnImplicitAnimationRunsTheTransitionsOfAPlainChange) {
    ManualClock clock;
    auto shown = std::make_shared<State<bool>>(false);
    TreeHost host(Screen(shown, AnyTransition::opacity(), Animation::easeInOut(0.3)), {300, 300});
    host.update();
    shown->set(true);
    clock.advance(0.15);
    EXPECT_NEAR(drawnCard(host).opacity, 0.5, 1e-6);
    clock.advance(0.15);
    EXPECT_NEAR(drawnCard(host).opacity, 1, 1e-9);
}

TEST(Transition, ContentBuiltFromAGeometryReaderTakesItsFirstLayoutAtItsPlace) {
    ManualClock clock;
    auto shown = std::make_shared<State<bool>>(false);
    TreeHost host(ReaderScreen(shown), {300, 300});
    host.update();
    withAnimation(Animation::linear(1), [&] { shown->set(true); });
    // Each value is a step of the clock and also the expected opacity. That works because the
    // first step is 0, so the total so far equals the latest step.
    for (double t : {0.0, 0.5}) {
        clock.advance(t);
        Drawn d = drawnCard(host);
        ASSERT_TRUE(d.present);
        // Must hold from the very first frame, at opacity 0: the thumb fades in at its corner, 200
        // − 20 across and 100 − 20 down, and does not travel there.
        EXPECT_NEAR(d.transform.tx, 180, 1e-9) << t;
        EXPECT_NEAR(d.transform.ty, 80, 1e-9) << t;
        EXPECT_NEAR(d.opacity, t, 1e-9) << t;
    }
}
