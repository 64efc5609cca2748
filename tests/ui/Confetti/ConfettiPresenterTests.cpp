#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ConfettiTesting.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Window.hpp"
#include "ui/Confetti/Views/ConfettiModifier.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// A screen that plays the completion confetti as the capture flow's root view does, its flag
// handed out through `flag`.
struct CompletionScreen : View<CompletionScreen> {
    State<bool> isPresented{false};
    std::shared_ptr<State<bool>> flag;
    std::optional<double> duration;
    CompletionScreen(std::shared_ptr<State<bool>> flag, std::optional<double> duration)
        : flag(std::move(flag)), duration(duration) {}

    AnyView body() const override {
        *flag = isPresented;
        AnyView screen = confetti(ColorView(Color::white()).ignoresSafeArea(), isPresented.binding(),
                                  ConfettiAnimation::fullWidthToDown, allShapes(), duration);
        const ConfettiParticlesConfig root = rootViewParticles();
        screen = confettiParticle(screen, &ConfettiParticlesConfig::velocity, root.velocity);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::velocityRange, root.velocityRange);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::birthRate, root.birthRate);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::spin, root.spin);
        return confettiParticle(screen, &ConfettiParticlesConfig::colors, root.colors);
    }
};

// A phone-sized window showing the screen, drawn once a frame.
class Phone {
public:
    explicit Phone(std::optional<double> duration = 1.0, bool inWindow = true)
        : flag(std::make_shared<State<bool>>(false)),
          controller(std::make_shared<HostingController>(CompletionScreen(flag, duration))) {
        if (inWindow) {
            window = std::make_shared<Window>(Rect{0, 0, 390, 844});
            window->setRootViewController(controller);
        }
        frame();
    }
    void frame() {
        Canvas canvas(390, 844);
        if (window) {
            window->render(canvas);
        } else {
            controller->hostingView().setFrame({0, 0, 390, 844});
            controller->hostingView().render(canvas);
        }
    }
    // Moves the clock on to `seconds` after the clock's start, a frame each 1/30 s.
    void runUntil(ManualClock& clock, double seconds) {
        while (clock.elapsed() + 1e-9 < seconds) {
            clock.advance(std::min(1.0 / 30, seconds - clock.elapsed()));
            frame();
        }
    }
    bool raised() const { return flag->get(); }
    void raise(bool on) {
        flag->set(on);
        frame();
    }

    std::shared_ptr<State<bool>> flag;
    std::shared_ptr<HostingController> controller;
    std::shared_ptr<Window> window;
};

}  // namespace

using ConfettiPresenterTest = ConfettiTest;

TEST_F(ConfettiPresenterTest, TheRootViewsFlagPlaysABurstOverTheWholeWindowForItsDuration) {
    Phone phone;
    auto overlay = std::make_shared<PlatformView>(Rect{0, 0, 10, 10});
    phone.window->addSubview(overlay);
    auto view = SharedConfetti::view();
    EXPECT_EQ(view->superview(), nullptr);

    phone.raise(true);
    // Laid over the window, above everything in it, at its size; touches pass through.
    EXPECT_EQ(view->superview(), phone.window.get());
    EXPECT_EQ(phone.window->subviews().back(), view);
    EXPECT_EQ(view->frame(), phone.window->bounds());
    EXPECT_FALSE(view->isUserInteractionEnabled);
    EXPECT_EQ(phone.window->hitTest({195, 400}), phone.controller->view().get());
    // The screen's particle parameters, through the global configuration, build the cells.
    const auto& cells = view->emitterLayerForTesting()->emitterCells();
    ASSERT_EQ(cells.size(), 24u);
    EXPECT_EQ(cells.front().birthRate, 100.0f / 24);
    EXPECT_EQ(cells.front().velocity, 600);
    EXPECT_EQ(cells.front().velocityRange, 200);
    EXPECT_EQ(cells.front().spin, 4);
    EXPECT_EQ(cells[6].color, ColorTokens::ovrixYellow());
    EXPECT_EQ(ConfettiConfiguration::particlesConfig().birthRate, 100.0f);

    phone.runUntil(clock, 0.99);
    EXPECT_TRUE(Confetti::isReleasesParticles());
    EXPECT_TRUE(phone.raised());
    phone.runUntil(clock, 1.0);
    EXPECT_FALSE(Confetti::isReleasesParticles());
    EXPECT_FALSE(phone.raised());

    // The particles fall on; then the layer goes, and with it the view leaves the host's window.
    auto layer = emitterLayers(*view).at(0);
    EXPECT_GT(layer->particleCount(), 50u);
    phone.runUntil(clock, 15.1);
    EXPECT_EQ(layer->particleCount(), 0u);
    phone.runUntil(clock, 15.6);
    EXPECT_TRUE(emitterLayers(*view).empty());
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(phone.window->subviews().back(), overlay);
}

TEST_F(ConfettiPresenterTest, ARunRaisedAgainLastsItsOwnDuration) {
    Phone phone;
    phone.raise(true);
    phone.runUntil(clock, 0.5);
    phone.raise(false);  // lowered early: the burst stops at once
    EXPECT_FALSE(Confetti::isReleasesParticles());
    phone.runUntil(clock, 0.7);
    phone.raise(true);
    EXPECT_TRUE(Confetti::isReleasesParticles());
    // The first run's timers come due at 1 s: they do not touch the second run.
    phone.runUntil(clock, 1.05);
    EXPECT_TRUE(Confetti::isReleasesParticles());
    EXPECT_TRUE(phone.raised());
    phone.runUntil(clock, 1.68);
    EXPECT_TRUE(Confetti::isReleasesParticles());
    phone.runUntil(clock, 1.71);
    EXPECT_FALSE(Confetti::isReleasesParticles());
    EXPECT_FALSE(phone.raised());
}

TEST_F(ConfettiPresenterTest, APresentersTimedStopEndsItsOwnBurstOnly) {
    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    Confetti::startAnimating(ConfettiAnimation::fullWidthToDown, allShapes(), 1.0, window.get());
    clock.advance(0.5);
    Confetti::stopAnimating();
    clock.advance(0.2);
    Confetti::startAnimating(ConfettiAnimation::fullWidthToDown, allShapes(), 1.0, window.get());
    // A start refused while this burst releases: its timer is not this burst's either.
    ::testing::internal::CaptureStdout();
    Confetti::startAnimating(ConfettiAnimation::fullWidthToUp, allShapes(), 0.1, window.get());
    EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
    clock.advance(0.9);  // 1.6 s: the first and the refused timers have fired
    EXPECT_TRUE(Confetti::isReleasesParticles());
    clock.advance(0.1);
    EXPECT_FALSE(Confetti::isReleasesParticles());
}

TEST_F(ConfettiPresenterTest, AScreenThatGoesAwayStopsItsBurst) {
    for (bool wholeTree : {false, true}) {
        SCOPED_TRACE(wholeTree ? "the whole tree released" : "the screen replaced");
        auto phone = std::make_unique<Phone>(std::nullopt);  // no duration: it would release until lowered
        phone->raise(true);
        phone->runUntil(clock, clock.elapsed() + 2);
        EXPECT_TRUE(Confetti::isReleasesParticles());
        if (wholeTree) {
            phone.reset();
        } else {
            phone->controller->setRootView(EmptyView());
            phone->frame();
        }
        EXPECT_FALSE(Confetti::isReleasesParticles());
        TearDown();
    }
}

TEST_F(ConfettiPresenterTest, WithoutAnyWindowNothingShowsAndTheFlagStillComesBack) {
    ASSERT_EQ(Application::shared().keyWindow(), nullptr);
    Phone phone(1.0, false);
    phone.raise(true);
    EXPECT_FALSE(Confetti::isReleasesParticles());
    EXPECT_EQ(SharedConfetti::view()->superview(), nullptr);
    phone.runUntil(clock, 0.99);
    EXPECT_TRUE(phone.raised());
    phone.runUntil(clock, 1.0);
    EXPECT_FALSE(phone.raised());
}
