#pragma once
#include <memory>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/View.hpp"

namespace gallery {

// A real capture on the simulated phone, playing the "good-capture" scene: the capture session driven
// as the flow's pages drive it, its camera preview with the overlay of each step over it (the level
// bar and guide line while leveling, the cut-out and viewfinder while positioning, the pulsing frame
// while recording). Made afresh by each make(); the scene starts on the clock current then.
class CaptureSample {
public:
    CaptureSample();
    ~CaptureSample();

    platform::AnyView make();
    // After each step of a manual clock: waits for the capture's start and until the camera frames that
    // fell due have been taken and analysed, then runs what they posted. The motion sensor's updates
    // run on their own queue and show when they come (a frame later at most).
    void settle(platform::ManualClock& clock);

private:
    struct Run;
    std::unique_ptr<Run> run_;
};

}  // namespace gallery
