#pragma once
#include <memory>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Preview.hpp"
#include "platform/ui/View.hpp"

namespace gallery {

// One page of the flow over the camera preview, as the root view's pager shows it, on a real capture
// session on the simulated phone playing the "good-capture" scene. Made afresh by each make(); the
// scene starts on the clock current then.
//  - volume: the volume check (the scene's volume is 0.6), closed by its Continue;
//  - leveling: the capture started, the leveling card closed with its button, the phone brought level;
//  - finished: the capture recorded for a moment and packed, the capture-complete sheet once the
//    session has finished with its archive;
//  - finished-failed: packing that fails (the capture was never started), the failure notice.
class PageSample {
public:
    enum class Page { volume, leveling, finished, finishedFailed };

    explicit PageSample(Page page);
    ~PageSample();

    platform::AnyView make();
    // After each step of a manual clock: waits for the capture's start, the camera frames that fell
    // due and their analysis, then runs what they posted; moves the capture on where the sample says.
    void settle(platform::ManualClock& clock);
    // A person's taps on the page's buttons.
    std::vector<platform::PreviewTouch> touches() const;

private:
    struct Run;
    Page page_;
    std::unique_ptr<Run> run_;
};

}  // namespace gallery
