/*
 * Puts a clear full-screen view under a card alert whose flag follows the failures the session
 * publishes, so that a failure of the processing step brings up a notice holding the page's
 * `close` action.
 */
#include "ui/CaptureFlow/Pages/FinishedPageView.hpp"

#include "platform/ui/Primitives.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"

namespace ovrix {

using namespace platform;

FinishedPageView::FinishedPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                                   platform::Closure<void()> close)
    : session(std::move(session)), close(std::move(close)) {}

AnyView FinishedPageView::body() const {
    AnyView page = ColorView(Color::clear())
                       .ignoresSafeArea()
                       .onReceive(session->pub_failure(), [showFailure = showFailure](const std::optional<CaptureFailure>& failure) {
                           // The flag is set anew for each value received: an empty one is tested
                           // before its step is read, and like a failure of another step it takes
                           // the notice down.
                           showFailure.set(failure && failure->step == CaptureSessionState::processing);
                       });
    return cardAlert(page, showFailure.binding(),
                     [notice = CaptureFailedAlert("CaptureFailed.Processing.Message", close)] { return AnyView(notice); },
                     nullptr);
}

AnyView FinishedPageView_Previews::previews() {
    return FinishedPageView([] { return CaptureSession::make(CaptureSessionConfiguration()); }, [] {});
}

}  // namespace ovrix
