#pragma once

#include <memory>
#include <optional>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/LocalizedStringKey.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Icons/Arrow.hpp"

namespace ovrix {

// The leveling step's page: the level indicator fed with the session's tilt, under a tilt banner and
// the leveling instruction card. Each time the page comes on screen the card is presented; only its
// own button closes it. Closing it shows the banner and, one main-queue turn later, starts the
// leveling step (or asks the session to leave idle and start it, while the capture's start has not
// yet made leveling current). The banner comes in once the step has measured the phone, showing that
// verdict (nothing before it: never the detector's starting value), and every change of the verdict
// sets its arrow and message, with the level haptic when the phone becomes level. The page speaks
// nothing and never moves the session on: the session leaves leveling by itself once the phone has
// stayed level.
class LevelingPageView : public platform::View<LevelingPageView> {
public:
    // `session` is evaluated once, when the page is first installed; later page values do not
    // replace the session the page holds.
    explicit LevelingPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session);

    platform::AnyView body() const override;
    // Turns a tilt verdict into the banner's arrow and message, animated.
    void handle(MotionDetector::Level level) const;

private:
    // The card's flag changed: once it is down, the banner comes and the step starts.
    void alertChanged(bool isShown) const;
    // Sets the banner's arrow and message for a verdict.
    void show(MotionDetector::Level level) const;
    // The step's measured verdict, once there is one: brings the banner in with it after the card
    // has closed.
    void measured(const std::optional<MotionDetector::Level>& level) const;

    platform::State<bool> showAlert{false};
    platform::State<bool> showBanner{false};
    platform::State<std::optional<Arrow>> arrowDirection{Arrow::up};
    platform::State<platform::LocalizedStringKey> message{platform::LocalizedStringKey("")};
    platform::StateObject<CaptureSession> session;
};

// The page over black on a new capture session that nobody starts.
struct LevelingPageViewDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
