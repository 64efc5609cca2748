/*
 * Guides the user into the frame: a spoken instruction card, then live feedback on the framing
 * verdict, then a request to move on. The countdown's first tick lowers the prepare flag, and the
 * fall of that flag posts the start of the step. Verdicts reach the cut-out's colour and the
 * checkmark directly, even under the card, while the voice and the banner take them through a
 * half-second debounce. The demo at the end drives the same page with a session it holds itself,
 * by writing an approved verdict into it.
 */
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningContent.hpp"
#include "ui/Components/BannerContent/Positioning/AlertPositioningPrepareContent.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Card/OvrixCardBanner.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"
#include "ui/Other/LocalizedBodyError.hpp"

namespace ovrix {

using namespace platform;
using Kind = DetectionFeedback::Kind;

PositioningPageView::PositioningPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                                         std::shared_ptr<SpeechSynthesizer> speechSynthesizer,
                                         step_page::Timer countdownTimer)
    : session(std::move(session)),
      speechSynthesizer(std::move(speechSynthesizer)),
      countdownTimer(std::move(countdownTimer)) {}

// Red is kept for a framing that was judged and failed. The three kinds without such a judgement
// share black, which is also what `body` gets before the first verdict, since it puts an empty
// frame in its place.
CutoutColor PositioningPageView::cutoutColor(const DetectionFeedback& feedback) {
    switch (feedback.kind()) {
        case Kind::approved: return CutoutColor::green;
        case Kind::failed: return CutoutColor::red;
        case Kind::emptyFrame:
        case Kind::incompleteData:
        case Kind::multiplePeople: return CutoutColor::black;
    }
    // Covers a kind value that no case names, so that every path returns a colour.
    return CutoutColor::black;
}

void PositioningPageView::speak(const DetectionFeedback& feedback) const {
    // The newest verdict replaces the prompt under way instead of waiting behind it.
    speechSynthesizer->stop();
    switch (feedback.kind()) {
        case Kind::approved: speechSynthesizer->speak("Positioning.Voice.Complete.Message"); return;
        // Relies on feedback of kind `failed` carrying a failure, as the optional is dereferenced
        // without a test.
        case Kind::failed: speechSynthesizer->speak(localizedVoice(*feedback.failure())); return;
        case Kind::emptyFrame:
        case Kind::incompleteData:
        case Kind::multiplePeople: speechSynthesizer->speak(localizedVoice(feedback)); return;
    }
}

AnyView PositioningPageView::body() const {
    const std::optional<DetectionFeedback> result = session->positioningResult.get();
    const std::shared_ptr<CaptureSession> capture = session.get();
    const PositioningPageView page = *this;  // its state handles are the page's own

    AnyView layers = ZStack({
        CameraCutOutOverlay(cutoutColor(result.value_or(DetectionFeedback::emptyFrame()))),
        ViewFinder(),
        If(*isPositioned, AnimatedProgressCheckmarkView()),
    });
    layers = layers
                 .onAppear([page] {
                     page.showPrepareAlert.set(true);
                     page.speechSynthesizer->speak("Positioning.Prepare.Voice");
                 })
                 .onChange(result,
                           [page](const std::optional<DetectionFeedback>& verdict) {
                               if (!verdict) {
                                   page.showAlert.set(false);
                                   return;
                               }
                               // The checkmark follows the verdict without waiting for the
                               // debounce, and approval takes the banner down just as promptly
                               // once the card has closed.
                               const bool approved = *verdict == DetectionFeedback::approved();
                               page.isPositioned.set(approved);
                               if (!*page.showPrepareAlert && approved) page.showAlert.set(false);
                           })
                 .onReceive(capture->pub_positioningResult().debounce(0.5, DispatchQueue::main()),
                            [page](const std::optional<DetectionFeedback>& verdict) {
                                // An empty value has nothing to speak, and the change handler
                                // above has already hidden the banner for it.
                                if (!verdict) return;
                                // Only a verdict that stays for 0.5 seconds gets here: with a
                                // failure at 0 seconds and approval at 0.3, the failure is dropped
                                // and approval arrives at 0.8, so the banner stays down and the
                                // completion prompt is spoken.
                                page.showAlert.set(!*page.showPrepareAlert && *verdict != DetectionFeedback::approved());
                                page.speak(*verdict);
                            })
                 .onChange(capture->positioningState.get(),
                           [page, capture](const OvrixState& state) {
                               // A finish seen while the card is still up is passed over, so the
                               // page does not move on before its instruction has closed.
                               if (*page.showPrepareAlert || state != OvrixState::finished) return;
                               step_page::post(capture, [](CaptureSession& s) {
                                   s.checkAndContinue(CaptureSessionState::positioning, false);
                               });
                           })
                 .onChange(*showPrepareAlert,
                           [capture](const bool& shown) {
                               // The flag also changes when `onAppear` raises it again; only its
                               // fall may start the step.
                               if (shown) return;
                               // The start is posted so that it runs after the view update in
                               // which the flag fell.
                               step_page::post(capture, [](CaptureSession& s) {
                                   step_page::startStep(s, CaptureSessionState::positioning);
                               });
                           })
                 .onReceive(countdownTimer, [page](const Date&) {
                     // The timer is stopped at its first tick; lowering the flag then closes the
                     // card and triggers the handler above.
                     step_page::stop(page.countdownTimer);
                     page.showPrepareAlert.set(false);
                 });
    // The card is applied first and the banner around it, so the banner lies above the card.
    layers = cardAlert(layers, showPrepareAlert.binding(), [] { return AnyView(AlertPositioningPrepareContent()); },
                       nullptr);
    return cardBanner(layers, showAlert.binding(), [result] { return AnyView(AlertPositioningContent(result)); },
                      nullptr);
}

PositioningPageViewDemo::PositioningPageViewDemo()
    : session([] {
          auto made = CaptureSession::make(CaptureSessionConfiguration());
          // Set before the page sees the session, so the demo opens with positioning as the
          // current step and needs no earlier steps.
          made->state = CaptureSessionState::positioning;
          return made;
      }()) {}

AnyView PositioningPageViewDemo::body() const {
    // The page's closure returns this same session, so the verdict written below reaches the one
    // the page observes.
    const std::shared_ptr<CaptureSession> capture = *session;
    return AnyView(PositioningPageView([capture] { return capture; }, *speech))
        .onAppear([capture] {
            // The card closes after about 3 seconds and approval follows at 5, leaving some 2
            // seconds with the plain cut-out; the debounced prompt comes at about 5.5. The weak
            // pointer keeps the pending block from prolonging the session's life: if the session
            // has gone by then, nothing is written.
            DispatchQueue::main().asyncAfter(5.0, [weak = std::weak_ptr<CaptureSession>(capture)] {
                if (auto s = weak.lock()) s->positioningResult = DetectionFeedback::approved();
            });
        });
}

AnyView PositioningPageViewDemo_Previews::previews() { return PositioningPageViewDemo(); }

}  // namespace ovrix
