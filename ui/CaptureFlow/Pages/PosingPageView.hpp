#pragma once

#include <memory>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/CaptureFlow/Pages/StepPage.hpp"

namespace ovrix {

// The posing step: the instruction card is shown and spoken; 4 seconds later it closes and the step
// starts. While the card is down, a checkmark fills as long as the stance verdict is approved, and a
// verdict that has held for half a second is spoken and, unless approved (which says nothing), shown
// as text in the banner. Once the pose manager has finished, the page asks the session to move on to
// recording without starting it. The camera picture with the skeleton lies beneath, in the root view.
class PosingPageView : public platform::View<PosingPageView> {
public:
    // `session` is evaluated once, when the page is first installed. The countdown closes the card at
    // its first tick.
    PosingPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                   std::shared_ptr<SpeechSynthesizer> speechSynthesizer,
                   step_page::Timer countdownTimer = step_page::timer(4.0));

    // Stops the prompt under way, then, once the card is down, speaks a verdict other than approved.
    void speak(const DetectionFeedback& feedback) const;

    platform::AnyView body() const override;

private:
    platform::State<bool> showPrepareAlert{true};
    platform::State<bool> showBanner{false};
    platform::State<bool> isApproved{false};
    platform::StateObject<CaptureSession> session;
    std::shared_ptr<SpeechSynthesizer> speechSynthesizer;
    step_page::Timer countdownTimer;
};

// The page with a session and a voice of its own.
struct PosingPageView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
