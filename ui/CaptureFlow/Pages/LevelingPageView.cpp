#include "ui/CaptureFlow/Pages/LevelingPageView.hpp"

#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/CaptureFlow/Pages/LevelView.hpp"
#include "ui/CaptureFlow/Pages/StepPage.hpp"
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"
#include "ui/Components/BannerContent/Leveling/BannerTiltContent.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Card/OvrixCardBanner.hpp"
#include "ui/Other/HapticFeedback.hpp"

namespace ovrix {

using namespace platform;
using Level = MotionDetector::Level;

LevelingPageView::LevelingPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session)
    : session(std::move(session)) {}

AnyView LevelingPageView::body() const {
    const CaptureSession& capture = *session;
    const LevelingPageView page = *this;
    AnyView view = LevelView(capture.levelResult.get(), capture.verticalRotation.get(),
                             capture.levelState.get() == OvrixState::running);
    view = view.onChange(capture.levelResult.get(), [page](const Level& level) { page.handle(level); });
    view = view.onChange(capture.measuredLevelResult.get(),
                         [page](const std::optional<Level>& level) { page.measured(level); });
    view = view.onChange(*showAlert, [page](const bool& isShown) { page.alertChanged(isShown); });
    view = view.onAppear([showAlert = showAlert] { showAlert.set(true); });
    view = cardBanner(view, showBanner.binding(),
                      [banner = BannerTiltContent(*arrowDirection, *message)] { return AnyView(banner); }, nullptr);
    return cardAlert(view, showAlert.binding(),
                     [card = AlertLevelingContent(showAlert.binding())] { return AnyView(card); }, nullptr);
}

void LevelingPageView::handle(Level level) const {
    withAnimation([&] {
        if (level == Level::level) HapticFeedback::level();
        show(level);
    });
}

void LevelingPageView::show(Level level) const {
    const BannerTiltContent banner = BannerTiltContent::forLevel(level);
    arrowDirection.set(banner.direction);
    message.set(banner.message);
}

void LevelingPageView::measured(const std::optional<Level>& level) const {
    if (!level || *showAlert || *showBanner) return;
    show(*level);
    showBanner.set(true);
}

void LevelingPageView::alertChanged(bool isShown) const {
    if (isShown) return;
    // The banner comes with the first measured verdict, as that verdict: until the step has measured
    // the phone, the session's verdict is the detector's starting value, and a phone that stays
    // tilted the same way never changes it for the change handler to hear.
    measured(session.get()->measuredLevelResult.get());
    // After the current view update. Whether the capture's start has made leveling current yet is
    // decided there; the session starts the step once, either way. A page that comes back in a later
    // step starts nothing.
    step_page::post(session.get(), [](CaptureSession& capture) {
        if (capture.state.get() == CaptureSessionState::idle) {
            capture.continueFrom(CaptureSessionState::idle, true);
        } else {
            step_page::startStep(capture, CaptureSessionState::leveling);
        }
    });
}

AnyView LevelingPageViewDemo_Previews::previews() {
    return ZStack({
        ColorView(Color::black()).ignoresSafeArea(),
        LevelingPageView([] { return CaptureSession::make(CaptureSessionConfiguration()); }),
    });
}

}  // namespace ovrix
