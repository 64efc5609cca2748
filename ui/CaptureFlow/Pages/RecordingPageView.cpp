/*
 * Runs the recording page as a small state machine: timers, camera frames and the session's
 * published values reach the handlers wired up in body(), and each change of stage goes through
 * set(RecordingState), which also picks the prompt. The prepare tick leads to ready, get-ready
 * ticks lead to spin and then countdown, and the session's finished state clears the page and
 * moves the session on. The handlers write through State handles, so the copies of the page
 * captured by closures act on the same state.
 */
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"

#include <algorithm>
#include <string>

#include "Shared/OvrixBundle.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/BannerContent/CaptureFailedAlert.hpp"
#include "ui/Components/BannerContent/Recording/AlertRecordingPrepareContent.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Other/ProgressPie.hpp"
#include "ui/Components/Overlays/RecordingOverlay.hpp"

namespace ovrix {

using namespace platform;

RecordingPageView::RecordingPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                                     std::shared_ptr<SpeechSynthesizer> speechSynthesizer,
                                     platform::Closure<void()> closeFlow, step_page::Timer prepareTimer,
                                     step_page::Timer getReadyTimer)
    : session(std::move(session)),
      speechSynthesizer(std::move(speechSynthesizer)),
      closeFlow(std::move(closeFlow)),
      prepareTimer(std::move(prepareTimer)),
      getReadyTimer(std::move(getReadyTimer)) {}

void RecordingPageView::set(RecordingState state) const {
    // A stage change is dropped while the card is up, so a caller that closes the card must lower
    // the flag before it calls this, as onPrepareTick() does.
    if (*showPrepareAlert) return;
    withAnimation([&] { recordingUiState.set(state); });
    switch (state) {
        case RecordingState::idle: set(LocalizedStringKey()); return;
        case RecordingState::ready: set("Recording.Ready"); return;
        case RecordingState::spin: {
            set("Recording.Spin");
            // Both are reset before the attempt is posted: attemptStep() returns at once unless
            // awaitingStep is true, and the give-up count has to begin at zero.
            ticksWithoutStep.set(0);
            awaitingStep.set(true);
            step_page::post(session.get(), [page = *this](CaptureSession&) { page.attemptStep(); });
            return;
        }
        case RecordingState::countdown:
            step_page::stop(getReadyTimer);
            set(LocalizedStringKey());
            return;
    }
}

void RecordingPageView::set(const LocalizedStringKey& prompt) const {
    // An empty prompt is not spoken: it would only flicker the speaking flag.
    if (!prompt.key().empty()) speechSynthesizer->speak(prompt);
    withAnimation([&] { message.set(prompt); });
}

// Spin posts one attempt and each frame that comes while the step waits posts another, so several
// may be queued; the flag turns those left over after a successful start into no-ops.
void RecordingPageView::attemptStep() const {
    if (!*awaitingStep) return;  // begun already, or given up
    CaptureSession& capture = *session;
    const bool began = step_page::startStep(capture, CaptureSessionState::recording);
    // Without a frame the step is tried again at the next one; a failure the session published, or a
    // capture that has moved on or closed, ends the waiting.
    awaitingStep.set(!began && capture.state.get() == CaptureSessionState::recording && !capture.failure.get());
}

void RecordingPageView::giveUp() const {
    // Lowering the flag makes queued attempts do nothing, and stopping the timer ends the
    // get-ready ticks, so neither can start the step behind the notice.
    awaitingStep.set(false);
    step_page::stop(getReadyTimer);
    speechSynthesizer->stop();
    set(RecordingState::idle);
    showFailure.set(true);
}

void RecordingPageView::onPrepareTick() const {
    step_page::stop(prepareTimer);
    showPrepareAlert.set(false);
    readySince.set(Clock::current()->now());
    set(RecordingState::ready);
}

void RecordingPageView::onGetReadyTick() const {
    switch (*recordingUiState) {
        case RecordingState::idle:
        case RecordingState::countdown: return;
        case RecordingState::ready: {
            // The get-ready timer started with the prepare timer, so one of its ticks falls on the
            // prepare tick: whichever of the two runs first, "get ready" stays a whole period.
            const auto since = *readySince;
            // With the default timers the two ticks meet at 3.0 s. If this one runs second, about
            // 0 s have passed, under the half period of 0.75 s, and it is skipped; the tick at 4.5
            // s finds about 1.5 s and moves on to spin. If it runs first, the stage is still idle
            // and it returns above.
            const double half = getReadyTimer.upstream().interval() / 2;
            if (since && secondsOf(Clock::current()->now() - *since) < half) return;
            set(RecordingState::spin);
            return;
        }
        case RecordingState::spin:
            if (session->recordingState.get() == OvrixState::running) {
                set(RecordingState::countdown);
                return;
            }
            // With spin at 4.5 s and the step not running, the ticks at 6.0, 7.5, 9.0 and 10.5 s
            // count 1 to 4, and the fourth gives up.
            ticksWithoutStep.set(*ticksWithoutStep + 1);
            if (*ticksWithoutStep >= kTicksForTheStepToStart) giveUp();
            return;
    }
}

void RecordingPageView::onCount(int count) const {
    // The pie is updated in any stage, but counts are spoken only during countdown. A count of 10
    // gives 0.0, 7 gives 0.3 and 0 gives 1.0; a count above 10 would go negative and is clamped to
    // 0.
    progress.set(std::clamp(1.0 - count / 10.0, 0.0, 1.0));
    if (*recordingUiState != RecordingState::countdown) return;
    if (count == 0) {
        speechSynthesizer->speak("Recording.Finished");
    } else {
        speechSynthesizer->speakText(std::to_string(count));
    }
}

void RecordingPageView::onRecordingState(OvrixState state) const {
    switch (state) {
        case OvrixState::idle: set(RecordingState::idle); return;
        // Nothing to do here: the next get-ready tick in spin reads the running state itself and
        // starts the countdown stage.
        case OvrixState::running: return;
        case OvrixState::finished:
            set(RecordingState::idle);
            session->checkAndContinue(CaptureSessionState::recording, true);
            return;
    }
}

AnyView RecordingPageView::body() const {
    const std::shared_ptr<CaptureSession> capture = session.get();
    const RecordingPageView page = *this;  // its state handles are the page's own
    const bool counting = *recordingUiState == RecordingState::countdown;

    AnyView layers = ZStack({
        If(counting, RecordingOverlay()),
        Text(message->key(), ovrixBundle())
            .textCase(TextCase::uppercase)
            .font(Font::system(100, FontWeight::black))
            .foregroundColor(Color::white())
            .transition(AnyTransition::opacity()),
        If(counting, ProgressPie(progress.binding(), 10, 0.5).frame(150, 150)),
    });
    layers = layers
                 .onAppear([page] {
                     page.showPrepareAlert.set(true);
                     // Spoken directly and not through set(), which would also put the words on
                     // the page behind the card.
                     page.speechSynthesizer->speak("Recording.Prepare.Voice");
                 })
                 .onChange(capture->recordingState.get(), [page](const OvrixState& state) { page.onRecordingState(state); })
                 .onChange(capture->recordingCountDown.get(), [page](const int& count) { page.onCount(count); })
                 .onReceive(prepareTimer, [page](const Date&) { page.onPrepareTick(); })
                 .onReceive(getReadyTimer, [page](const Date&) { page.onGetReadyTick(); })
                 .onReceive(capture->pub_cameraBuffer(),
                            [page, capture](const std::optional<CameraBuffer>&) {
                                // Checked here to avoid queuing work for each frame when no step
                                // waits, and again in attemptStep() because the flag may fall
                                // before the queued call runs.
                                if (!*page.awaitingStep) return;
                                step_page::post(capture, [page](CaptureSession&) { page.attemptStep(); });
                            })
                 .onChange(capture->failure.get(), [page](const std::optional<CaptureFailure>& failure) {
                     if (failure && failure->step == CaptureSessionState::recording) page.giveUp();
                 });
    // The card's content gets no means of closing itself; onPrepareTick() lowers the flag.
    layers = cardAlert(layers, showPrepareAlert.binding(), [] { return AnyView(AlertRecordingPrepareContent()); },
                       nullptr);
    // A recording that could not start.
    return cardAlert(layers, showFailure.binding(),
                     [close = closeFlow] { return AnyView(CaptureFailedAlert("CaptureFailed.Recording.Message", close)); },
                     nullptr);
}

AnyView RecordingPageView_Previews::previews() {
    auto session = CaptureSession::make(CaptureSessionConfiguration());
    return ZStack({ColorView(Color::systemBlue()).ignoresSafeArea(),
                   RecordingPageView([session] { return session; }, SpeechSynthesizer::make())});
}

}  // namespace ovrix
