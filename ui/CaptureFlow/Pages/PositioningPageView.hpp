#pragma once

#include <memory>
#include <optional>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/CaptureFlow/Pages/StepPage.hpp"
#include "ui/Components/Overlays/CutoutColor.hpp"

namespace ovrix {

// The positioning step: the instruction card is shown and spoken; 3 seconds later it closes and the
// step starts. Then the cut-out takes the colour of the latest framing verdict, a checkmark fills
// while the verdict is approved, and a verdict that has held for half a second is spoken and, unless
// approved, shown in the banner. Once the session's position manager has finished, the page asks the
// session to move on to posing without starting it.
class PositioningPageView : public platform::View<PositioningPageView> {
public:
    // `session` is evaluated once, when the page is first installed. The countdown closes the card at
    // its first tick.
    PositioningPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                        std::shared_ptr<SpeechSynthesizer> speechSynthesizer,
                        step_page::Timer countdownTimer = step_page::timer(3.0));

    static CutoutColor cutoutColor(const DetectionFeedback& feedback);
    // Stops the prompt under way and speaks the verdict's prompt.
    void speak(const DetectionFeedback& feedback) const;

    platform::AnyView body() const override;

private:
    platform::State<bool> showPrepareAlert{true};
    platform::State<bool> showAlert{false};
    platform::State<bool> isPositioned{false};
    platform::StateObject<CaptureSession> session;
    std::shared_ptr<SpeechSynthesizer> speechSynthesizer;
    step_page::Timer countdownTimer;
};

// A session of its own set to positioning, shown with the page; 5 seconds after it comes on screen
// the verdict becomes approved.
class PositioningPageViewDemo : public platform::View<PositioningPageViewDemo> {
public:
    PositioningPageViewDemo();
    platform::AnyView body() const override;

private:
    platform::State<std::shared_ptr<CaptureSession>> session;
    platform::State<std::shared_ptr<SpeechSynthesizer>> speech{SpeechSynthesizer::make()};
};

struct PositioningPageViewDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
