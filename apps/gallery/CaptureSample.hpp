#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/View.hpp"

namespace gallery {

// A real capture on the simulated phone, playing a shipped scene: the camera preview with a screen over
// it that drives the capture. Made afresh by each make(); the scene starts on the clock current then.
class CaptureSample {
public:
    // What lies over the camera preview, and what must live as long as the run (a driver, say).
    struct Screen {
        platform::AnyView view;
        std::shared_ptr<void> companion;
    };
    using MakeScreen = std::function<Screen(const std::shared_ptr<ovrix::CaptureSession>&)>;

    CaptureSample(std::string scene, MakeScreen makeScreen);
    ~CaptureSample();

    // The overlay of each step (the level bar and guide line while leveling, the cut-out and viewfinder
    // while positioning, the pulsing frame while recording), the session driven as the flow's pages
    // drive it, without their cards.
    static Screen stepOverlays(const std::shared_ptr<ovrix::CaptureSession>& session);

    platform::AnyView make();
    // After each step of a manual clock: waits for the capture's start and until the camera frames that
    // fell due have been taken and analysed, then runs what they posted. The motion sensor's updates
    // run on their own queue and show when they come (a frame later at most).
    void settle(platform::ManualClock& clock);

private:
    struct Run;
    std::string scene_;
    MakeScreen makeScreen_;
    std::unique_ptr<Run> run_;
};

}  // namespace gallery
