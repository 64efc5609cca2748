/*
 * Leads the user from a spoken instruction through the stance check to the request to move on. The
 * prepare flag is the gate: the first countdown tick lowers it, its change handler starts the
 * step, and until then verdicts and state changes bring up neither checkmark nor banner. After
 * that a verdict takes two paths, at once to the checkmark and, after half a second without a
 * newer one, to the voice and the banner. A finished posing state ends the sequence with a posted
 * request to the session.
 */
#include "ui/CaptureFlow/Pages/PosingPageView.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingContent.hpp"
#include "ui/Components/BannerContent/Posing/AlertPosingPrepareContent.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Card/OvrixCardBanner.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

namespace ovrix {

using namespace platform;
using Kind = DetectionFeedback::Kind;

PosingPageView::PosingPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                               std::shared_ptr<SpeechSynthesizer> speechSynthesizer, step_page::Timer countdownTimer)
    : session(std::move(session)),
      speechSynthesizer(std::move(speechSynthesizer)),
      countdownTimer(std::move(countdownTimer)) {}

void PosingPageView::speak(const DetectionFeedback& feedback) const {
    // Stopping comes before any check, so an approved verdict, which has no prompt of its own
    // here, still cuts off the correction being spoken.
    speechSynthesizer->stop();
    if (*showPrepareAlert) return;
    switch (feedback.kind()) {
        case Kind::approved: return;
        // The failure is dereferenced without a test, which relies on feedback of kind `failed`
        // carrying one.
        case Kind::failed: speechSynthesizer->speak(localizedVoice(*feedback.failure())); return;
        case Kind::emptyFrame:
        case Kind::incompleteData:
        case Kind::multiplePeople: speechSynthesizer->speak(localizedVoice(feedback)); return;
    }
}

AnyView PosingPageView::body() const {
    // Read once for the pass and shared by the change handler and the banner's text, so the text
    // keeps up with the verdict while the banner's appearance waits for the debounce.
    const std::optional<DetectionFeedback> result = session->posingResult.get();
    const std::shared_ptr<CaptureSession> capture = session.get();
    const PosingPageView page = *this;  // its state handles are the page's own

    AnyView layers = ZStack({If(*isApproved, AnimatedProgressCheckmarkView())});
    layers = layers
                 .onAppear([page] {
                     page.showPrepareAlert.set(true);
                     page.speechSynthesizer->speak("Posing.Prepare.Voice");
                 })
                 .onChange(*showPrepareAlert,
                           [capture](const bool& shown) {
                               // Only the fall of the flag starts the step; raising it in
                               // `onAppear` passes through here without effect.
                               if (!shown) step_page::startStep(*capture, CaptureSessionState::posing);
                           })
                 .onChange(result,
                           [page](const std::optional<DetectionFeedback>& verdict) {
                               if (*page.showPrepareAlert) return;
                               if (!verdict) {
                                   page.showBanner.set(false);
                                   return;
                               }
                               const bool approved = *verdict == DetectionFeedback::approved();
                               page.isApproved.set(approved);
                               // Approval hides the banner at once, while showing it is left to
                               // the debounced handler below. A failed verdict replaced by
                               // approval after 0.3 seconds therefore never reaches the banner.
                               if (approved) page.showBanner.set(false);
                           })
                 .onReceive(capture->pub_posingResult().debounce(0.5, DispatchQueue::main()),
                            [page](const std::optional<DetectionFeedback>& verdict) {
                                if (!verdict) return;
                                page.speak(*verdict);
                                page.showBanner.set(!*page.showPrepareAlert && *verdict != DetectionFeedback::approved());
                            })
                 .onChange(capture->posingState.get(),
                           [page, capture](const OvrixState& state) {
                               if (*page.showPrepareAlert || state != OvrixState::finished) return;
                               // Posted rather than called, so that the session changes after the
                               // view update that is running this handler.
                               step_page::post(capture, [](CaptureSession& s) {
                                   s.checkAndContinue(CaptureSessionState::posing, false);
                               });
                           })
                 .onReceive(countdownTimer, [page](const Date&) {
                     // One tick is enough, so the timer is stopped before the flag goes down;
                     // lowering the flag is what sets off the start of the step.
                     step_page::stop(page.countdownTimer);
                     page.showPrepareAlert.set(false);
                 });
    layers = cardAlert(layers, showPrepareAlert.binding(), [] { return AnyView(AlertPosingPrepareContent()); }, nullptr);
    // Outermost, so the banner lies above the card.
    return cardBanner(layers, showBanner.binding(), [result] { return AnyView(AlertPosingContent(result)); }, nullptr);
}

AnyView PosingPageView_Previews::previews() {
    // Made outside the closure, so that every evaluation of the closure hands out the same
    // session.
    auto session = CaptureSession::make(CaptureSessionConfiguration());
    return PosingPageView([session] { return session; }, SpeechSynthesizer::make());
}

}  // namespace ovrix
