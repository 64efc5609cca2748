/*
 * Sends SDL mouse events through a window's event loop to the slider and waits for the volume to
 * arrive in the system and then in the player. The session, backend and mixer are shared objects,
 * so they are set up before the player is made. Unlike the tests on a manual clock, this one waits
 * in real time, up to a deadline.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/ui/HostingController.hpp"
#include "platform/ui/WindowHost.hpp"
#include "tests/support/TimeLimits.hpp"
#include "tests/ui/Components/Volume/VolumeTesting.hpp"
#include "ui/Components/Volume/VolumeSlider.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// Motion and button events use different members of the SDL_Event union, so each kind fills its
// own. The event is only queued; nothing handles it until the host's loop runs.
void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

}  // namespace

// The mouse in a real window (SDL's dummy video driver) on the window host's own run loop and clock.
TEST(VolumeSlider, TheMouseDragsTheThumbAndTheSystemVolumeInTheWindow) {
    // SDL picks its driver when video starts, so this must come before the window host.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    av::AudioSession::sharedInstance().reset();
    av::SystemVolume::shared().setBackend(std::make_shared<av::SimulatedVolumeBackend>(0.25f));
    av::AudioMixer::setShared(av::AudioMixer::makeSilent());
    auto player = AudioPlayer::make();
    WindowHost host({.title = "volume", .scale = 1});
    auto hosting = std::make_shared<HostingController>(AnyView(VolumeSlider(player)).frame(360, VolumeSlider::kHeight));
    host.window()->setRootViewController(hosting);
    // One turn of the loop before any event, so that the slider is laid out when the press looks
    // for the thumb.
    host.runOnce(0);

    // Centred in the safe area: 15 points in from the left, 388.5 down; the thumb's centre at 25 %.
    const auto deadline = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(20);
    // Returns false at the deadline, so a volume that never arrives fails the test instead of
    // hanging it.
    auto within = [&](auto done) {
        host.runUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
        return done();
    };
    // The thumb's centre is at 15 + 77 + 26 = 118 across and about 388.5 + 40 down. Moving to 195
    // adds 77 points: 154 of 308, or 50%.
    pushMouse(SDL_MOUSEBUTTONDOWN, 118, 428);
    pushMouse(SDL_MOUSEMOTION, 160, 428);
    pushMouse(SDL_MOUSEMOTION, 195, 428);
    pushMouse(SDL_MOUSEBUTTONUP, 195, 428);
    EXPECT_TRUE(within([] { return av::SystemVolume::shared().volume() == 0.5f; }));
    EXPECT_TRUE(within([&] { return player->volume.get() == 0.5f; }));
    EXPECT_EQ(labelText(hosting->hostingView().host()), "50%");
}
