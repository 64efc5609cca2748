#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/combine/Published.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/ViewRepresentable.hpp"
#include "platform/ui/WindowHost.hpp"
#include "tests/support/TimeLimits.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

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

// A camera's frame count, published on the main queue at its own pace.
class Camera : public ObservableObject {
public:
    Published<int> frame{*this, 0};
};

struct FrameCount : View<FrameCount> {
    ObservedObject<Camera> camera;
    explicit FrameCount(std::shared_ptr<Camera> c) : camera(std::move(c)) {}
    AnyView body() const override { return Text::verbatim(std::to_string(camera->frame.get())); }
};

}  // namespace

// With no display named in the environment, SDL would try the drivers that look for one (Wayland's
// saying "XDG_RUNTIME_DIR is invalid or not set" on standard error every time) and settle on one that
// shows nothing. None is tried: the host's own error, and nothing else said.
TEST(WindowHost, WithNoDisplayNamedItSaysSoAndNothingElse) {
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    // What this process has yet to write would come out of the child's buffers too.
    std::fflush(nullptr);
    const unsigned limit = ovrix::testing::alarmSeconds(30);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(limit);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}) ::unsetenv(name);
        ::dup2(said[1], 1);
        ::dup2(said[1], 2);
        try {
            WindowHost host;
        } catch (const TypedError<WindowHostError>& error) {
            ::_exit(error.code() == WindowHostError::videoUnavailable &&
                            std::string(error.what()).find("the environment names no display") != std::string::npos
                        ? 0
                        : 4);
        }
        ::_exit(3);
    }
    ::close(said[1]);
    std::string printed;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a window was made; 4: another error";
    EXPECT_EQ(printed, "");
}

// A host that runs out of memory at any allocation while it is made leaves nothing of itself behind:
// no window, SDL's video closed, the idle timer and the application's windows as they were.
TEST(WindowHost, OneThatRunsOutWhileItIsMadeLeavesNothingBehind) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const auto idleTimer = device::IdleTimer::shared();
    const auto windows = Application::shared().windows().size();
    ovrix::testing::failEachAllocation([] {}, [] { WindowHost host; },
                                       [&](long n) {
                                           EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "allocation " << n;
                                           EXPECT_EQ(device::IdleTimer::shared(), idleTimer) << "allocation " << n;
                                           EXPECT_EQ(Application::shared().windows().size(), windows) << "allocation " << n;
                                       });
}

// One host at a time: a second made while one lives is refused before it takes anything, and the
// first goes on as it was (its window, the idle timer, the application's windows).
TEST(WindowHost, ASecondWhileOneLivesIsRefusedAndChangesNothing) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowHost first({.title = "first", .scale = 1});
    const auto idleTimer = device::IdleTimer::shared();
    const auto windows = Application::shared().windows();
    try {
        WindowHost second({.title = "second", .scale = 1});
        ADD_FAILURE() << "a second host was made";
    } catch (const TypedError<WindowHostError>& error) {
        EXPECT_EQ(error.code(), WindowHostError::windowCreationFailed);
        EXPECT_NE(std::string(error.what()).find("one window host at a time"), std::string::npos) << error.what();
    }
    EXPECT_EQ(device::IdleTimer::shared(), idleTimer);
    EXPECT_EQ(Application::shared().windows(), windows);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_TRUE(first.runOnce(0));
}

// A host removes its root controller and goes on serving the window: the window draws itself
// without it, and so lets go of everything the last frame drew (a flow's views hold its capture).
TEST(WindowHost, ARemovedRootControllerIsDrawnAwayAndLetGoOf) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ManualClock clock;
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
        clock.advance(host.frameInterval());
        host.runOnce(0);
    }
    ASSERT_FALSE(square.made->expired());
    EXPECT_EQ(host.lastFrame().pixel(195, 428), (Pixel{255, 0, 0, 255}));

    host.window()->setRootViewController(nullptr);
    clock.advance(host.frameInterval());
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

// Frames are paced to the display (60 a second when it tells no refresh rate): changes that come
// faster (a camera's frames, a sensor's updates, each turning the run loop) share the next
// refresh's frame, and nothing is drawn while nothing changes.
TEST(WindowHost, DrawsAtMostOneFramePerRefreshOfTheDisplayAndNoneWhileNothingChanges) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ManualClock clock;
    WindowHost host({.title = "test", .scale = 1});
    ASSERT_DOUBLE_EQ(host.frameInterval(), 1.0 / 60);
    auto camera = std::make_shared<Camera>();
    host.window()->setRootViewController(std::make_shared<HostingController>(FrameCount(camera)));
    host.runOnce(0);
    host.runOnce(0);
    const std::size_t first = host.framesDrawn();
    auto turnWithChange = [&] {
        camera->frame = camera->frame.get() + 1;
        host.runOnce(0);
    };

    // Three changes within one refresh: the first is drawn at once, the others wait for the next.
    clock.advance(host.frameInterval());
    turnWithChange();
    EXPECT_EQ(host.framesDrawn(), first + 1);
    clock.advance(host.frameInterval() / 3);
    turnWithChange();
    clock.advance(host.frameInterval() / 3);
    turnWithChange();
    EXPECT_EQ(host.framesDrawn(), first + 1);
    clock.advance(host.frameInterval() / 2);
    host.runOnce(0);
    EXPECT_EQ(host.framesDrawn(), first + 2);

    // Nothing changes: no frame, however long.
    for (int turn = 0; turn < 5; ++turn) {
        clock.advance(1);
        host.runOnce(0);
    }
    EXPECT_EQ(host.framesDrawn(), first + 2);
}
