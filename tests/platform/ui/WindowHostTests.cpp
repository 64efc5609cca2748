#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <thread>

#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/ViewRepresentable.hpp"
#include "platform/ui/WindowHost.hpp"

using namespace platform;

namespace {

void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// A classic view in a declarative tree: the window draws it through its tree's display list.
struct BridgedSquare : ViewRepresentable<BridgedSquare, PlatformView> {
    std::shared_ptr<std::weak_ptr<PlatformView>> made = std::make_shared<std::weak_ptr<PlatformView>>();
    std::shared_ptr<PlatformView> makeView(Context&) const {
        auto view = std::make_shared<PlatformView>();
        *made = view;
        return view;
    }
    void updateView(PlatformView& view, Context&) const { view.backgroundColor = Color{1, 0, 0, 1}; }
};

}  // namespace

// A host removes its root controller and goes on serving the window: the window draws itself
// without it, and so lets go of everything the last frame drew (a flow's views hold its capture).
TEST(WindowHost, ARemovedRootControllerIsDrawnAwayAndLetGoOf) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowHost host({.title = "test", .scale = 1});
    BridgedSquare square;
    std::weak_ptr<HostingController> controller;
    {
        auto hosting = std::make_shared<HostingController>(ZStack({square.frame(100, 100)}));
        controller = hosting;
        host.window()->setRootViewController(hosting);
    }
    // Shown, and idle: nothing more asks for a frame.
    for (std::size_t drawn = ~std::size_t{0}; drawn != host.framesDrawn();) {
        drawn = host.framesDrawn();
        host.runOnce(0);
    }
    ASSERT_FALSE(square.made->expired());
    EXPECT_EQ(host.lastFrame().pixel(195, 428), (Pixel{255, 0, 0, 255}));

    host.window()->setRootViewController(nullptr);
    host.runOnce(0);
    EXPECT_TRUE(controller.expired());
    EXPECT_TRUE(square.made->expired());
    EXPECT_EQ(host.lastFrame().pixel(195, 428), (Pixel{255, 255, 255, 255}));
}

// Under SDL's dummy video driver: no display is needed.
TEST(WindowHost, ServesPostedBlocksTouchesAndKeysAndDrawsThePhoneShapedWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowHost host({.title = "test", .scale = 1});
    EXPECT_EQ(host.window()->bounds(), (Rect{0, 0, 390, 844}));
    EXPECT_EQ(host.window()->safeAreaInsets, (EdgeInsets{47, 0, 34, 0}));
    EXPECT_EQ(Application::shared().keyWindow(), host.window());

    int taps = 0;
    auto hosting = std::make_shared<HostingController>(
        ZStack({ColorView(Color{0, 0, 1, 1}), Button([&taps] { ++taps; }, ColorView(Color{1, 0, 0, 1}).frame(100, 100))}));
    host.window()->setRootViewController(hosting);

    // A block posted from another thread wakes the event wait.
    bool posted = false;
    std::thread([&posted] { DispatchQueue::main().async([&posted] { posted = true; }); }).join();
    host.runUntil([&] { return posted; });
    EXPECT_TRUE(posted);

    // The safe area moved the centre of the laid-out root down by (47 − 34) / 2.
    const Bitmap& frame = host.lastFrame();
    ASSERT_EQ(frame.pixelWidth(), 390);
    EXPECT_EQ(frame.pixel(195, 428), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(frame.pixel(20, 428), (Pixel{0, 0, 255, 255}));

    push(SDL_MOUSEBUTTONDOWN, 195, 428);
    push(SDL_MOUSEBUTTONUP, 195, 428);
    host.runUntil([&] { return taps == 1; });
    EXPECT_EQ(taps, 1);

    std::string key;
    host.setKeyHandler([&key](const KeyEvent& e) {
        if (e.down) key = e.key;
    });
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&k);
    host.runUntil([&] { return !key.empty(); });
    EXPECT_EQ(key, "Space");

    // Idle: nothing asks for frames.
    host.runOnce(0);
    const std::size_t frames = host.framesDrawn();
    host.runOnce(0);
    EXPECT_EQ(host.framesDrawn(), frames);
}

TEST(WindowHost, IsTheIdleTimerWhileItLivesAndKeepsTheScreenAwakeWhenItIsDisabled) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    device::IdleTimer::shared()->setIdleTimerDisabled(true);  // disabled before the window came up
    {
        WindowHost host({.title = "test", .scale = 1});
        EXPECT_TRUE(device::IdleTimer::shared()->isIdleTimerDisabled());
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        device::IdleTimer::shared()->setIdleTimerDisabled(false);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        device::IdleTimer::shared()->setIdleTimerDisabled(true);
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    }
    // The process's own flag takes over with the last state.
    EXPECT_TRUE(device::IdleTimer::shared()->isIdleTimerDisabled());
    device::IdleTimer::shared()->setIdleTimerDisabled(false);
}
