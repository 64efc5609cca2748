/*
 * Turns what the capture publishes into pages, sounds and host callbacks, and drives the flow from
 * its first appearance to its dismissal. onAppear() leads through the permission and
 * checkDeviceAndVolume() to start(), either directly or once the volume page clears showAudio.
 * From then on the subscriptions set up in body() feed the handle methods. The close button, the
 * notices and the sheet end in complete(), which cancels through the shared lifetime and then
 * calls onDismiss. The methods are const and the closures copy the view, so whatever changes lives
 * in State members or shared objects.
 */
#include "ui/CaptureFlow/OvrixSessionView.hpp"

#include <exception>
#include <iostream>

#include "core/CaptureSession/CaptureError.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/CaptureFlow/Pages/CaptureCompleteView.hpp"
#include "ui/CaptureFlow/Pages/FinishedPageView.hpp"
#include "ui/CaptureFlow/Pages/LevelingPageView.hpp"
#include "ui/CaptureFlow/Pages/PosingPageView.hpp"
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"
#include "ui/CaptureFlow/Pages/VolumePageView.hpp"
#include "ui/Components/BannerContent/CameraPermissionBanner.hpp"
#include "ui/Components/BannerContent/UnsupportedDeviceAlert.hpp"
#include "ui/Components/BottomSheet/BottomSheet.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Card/OvrixCardBanner.hpp"
#include "ui/Components/Icons/CameraPlaceholderIcon.hpp"
#include "ui/Components/PageView/PageView.hpp"
#include "ui/Confetti/Views/ConfettiModifier.hpp"

namespace ovrix {

using namespace platform;

namespace {

// A camera the person may not use: refused, or restricted by the system (neither will change here).
bool cameraRefused(CameraPermissionStatus status) {
    return status == CameraPermissionStatus::denied || status == CameraPermissionStatus::restricted;
}

// The pager's page for a state; none for idle and finished, which leave the page as it is.
std::optional<int> pageOf(CaptureSessionState state) {
    // The numbers index the vector built in camera(), so the two must change together: posing
    // gives 3, which is PosingPageView. Page 0, the volume page, belongs to no capture state and
    // is set by checkDeviceAndVolume().
    switch (state) {
        case CaptureSessionState::leveling: return 1;
        case CaptureSessionState::positioning: return 2;
        case CaptureSessionState::posing: return 3;
        case CaptureSessionState::recording: return 4;
        case CaptureSessionState::processing: return 5;
        case CaptureSessionState::idle:
        // A capture that finishes after processing therefore stays on page 5.
        case CaptureSessionState::finished: break;
    }
    return std::nullopt;
}


// Rethrows the stored error to reach its type. The pointer must not be null, as rethrowing a null
// one is undefined, so callers pass the error of a failed result.
bool isUnsupportedDeviceError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TypedError<CaptureError>& e) {
        return e.code() == CaptureError::unsupportedDevice;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Members are initialised in the order the header declares them: lifetime comes before
// captureSession, so the factory can copy it. The factory holds the lifetime itself and not this
// view, which may be a short-lived copy by the time the capture is made.
OvrixSessionView::OvrixSessionView(platform::Closure<void(const URL&)> receivedArchive,
                                   platform::Closure<void(CaptureSessionState)> onStatus, platform::Closure<void()> onDismiss)
    : player(AudioPlayer::make()),
      speech(SpeechSynthesizer::make()),
      lifetime(std::make_shared<CaptureLifetime>()),
      captureSession([lifetime = lifetime] {
          auto holder = std::make_shared<OvrixCaptureSession>(CaptureSessionConfiguration());
          // Until this runs the lifetime has no session, and closing it has nothing to cancel.
          lifetime->adopt(holder->session);
          return holder;
      }),
      receivedArchive(std::move(receivedArchive)),
      onStatus(std::move(onStatus)),
      onDismiss(std::move(onDismiss)) {}

const std::shared_ptr<CaptureSession>& OvrixSessionView::session() const { return captureSession->session; }

AnyView OvrixSessionView::camera() const {
    const std::shared_ptr<CaptureSession> capture = session();
    const OvrixSessionView view = *this;
    const platform::Closure<std::shared_ptr<CaptureSession>()> sessionExpression = [capture] { return capture; };
    const platform::Closure<void()> close = [view] { view.closeFlow(); };
    // Only the pages of the first build are shown: the pager keeps the pages it was first given.
    std::vector<AnyView> pages{
        VolumePageView(showAudio.binding(), player),
        LevelingPageView(sessionExpression),
        PositioningPageView(sessionExpression, speech.get()),
        PosingPageView(sessionExpression, speech.get()),
        RecordingPageView(sessionExpression, speech.get(), close),
        FinishedPageView(sessionExpression, close),
    };
    // The inner Spacer pushes the two buttons to opposite sides, the outer one keeps the row at
    // the top.
    AnyView topBar = VStack(HorizontalAlignment::leading,
                            {
                                HStack({CloseButton(close), Spacer(),
                                        AudioButton(enableVoice.binding(), speech.binding(&SpeechSynthesizer::isSpeaking))}),
                                Spacer(),
                            })
                         .padding();
    // Listed from back to front: the placeholder covers the preview when the camera is refused,
    // and the top bar comes last so that its buttons stay above the pager.
    return ZStack({
        ColorView(Color::white()).ignoresSafeArea(),
        CameraPreview(capture),
        If(cameraRefused(capture->permissions.get()), CameraPlaceholderIcon()),
        PageView(currentPage.binding(), std::move(pages), false).ignoresSafeArea(),
        topBar,
    });
}

// Rebuilt whenever state changes, so it only describes views and subscriptions; the work that must
// happen once is guarded by flags in the methods it calls.
AnyView OvrixSessionView::body() const {
    const std::shared_ptr<CaptureSession> capture = session();
    const OvrixSessionView view = *this;
    AnyView content = camera()
                          .onReceive(capture->pub_state(), [view](const CaptureSessionState& s) { view.handleSessionState(s); })
                          .onReceive(capture->pub_permissions(),
                                     [view](const CameraPermissionStatus& s) { view.handlePermissions(s); })
                          .onReceive(capture->pub_recordingUrl(),
                                     [view](const std::optional<URL>& url) { view.handleRecordingUrl(url); })
                          .onChange(*enableVoice, [view](const bool& on) { view.speech->isEnabled = on; })
                          .onChange(*showAudio,
                                    [view](const bool& shown) {
                                        // The volume page holds this binding, and setting it to
                                        // false is what lets the capture begin. With enough volume
                                        // the flag never rises, and checkDeviceAndVolume() calls
                                        // start() itself.
                                        if (!shown) view.start();
                                    })
                          .onChange(*isUnsupportedDevice,
                                    [view](const bool& shown) {
                                        if (!shown) view.closeFlow();
                                    })
                          .onAppear([view] { view.onAppear(); });
    content = cardBanner(content, showCameraError.binding(), Position::top, false,
                         [view] { return AnyView(CameraPermissionBanner([view] { view.closeFlow(); })); }, nullptr);
    const Binding<bool> unsupported = isUnsupportedDevice.binding();
    content = cardAlert(content, unsupported, false, [unsupported] { return AnyView(UnsupportedDeviceAlert(unsupported)); },
                        nullptr);
    content = completionConfetti(content, showConfetti.binding());
    // Given both to the sheet and to its content, so it may run twice; complete() ignores the
    // second call. isCanceling is set before the sheet goes down, so that a finished state
    // arriving in between cannot raise it again.
    const platform::Closure<void()> leave = [view] {
        view.isCanceling.set(true);
        view.captureComplete.set(false);
        view.complete();
    };
    return bottomSheet(content, captureComplete.binding(), CaptureCompleteView::height, leave,
                       [leave] { return AnyView(CaptureCompleteView(leave)); });
}

// The archive has to reach handleRecordingUrl() before the finished state comes here: the
// celebration is decided at that moment and is not looked at again when a URL arrives later.
void OvrixSessionView::handleSessionState(CaptureSessionState state) const {
    if (onStatus) onStatus(state);
    playSounds(state);
    if (const auto page = pageOf(state)) currentPage.set(*page);
    // Only a capture that has finished with its archive is celebrated.
    if (state == CaptureSessionState::finished && deliveredArchive->has_value() && !*isCanceling) {
        showConfetti.set(true);
        captureComplete.set(true);
    }
}

void OvrixSessionView::playSounds(CaptureSessionState state) const {
    if (!*enableSounds) return;
    switch (state) {
        case CaptureSessionState::positioning:
        case CaptureSessionState::posing:
        case CaptureSessionState::recording: player->playSuccess(); break;
        case CaptureSessionState::finished: player->playCompleted(); break;
        case CaptureSessionState::idle:
        case CaptureSessionState::leveling:
        case CaptureSessionState::processing: break;
    }
}

// Handles both the answer the start-up checks wait for and a status that changes later. A refusal
// raises the notice in either case, and also ends the wait without running the checks.
void OvrixSessionView::handlePermissions(CameraPermissionStatus status) const {
    const bool refused = cameraRefused(status);
    if (refused) showCameraError.set(true);
    if (*awaitingPermission && status != CameraPermissionStatus::notDetermined) {
        // Cleared before the checks run, so that a status published again does not start them a
        // second time.
        awaitingPermission.set(false);
        if (!refused) checkDeviceAndVolume();
    }
}

// Drops an empty URL and a repeat of the last one delivered; a different URL is passed on.
void OvrixSessionView::handleRecordingUrl(const std::optional<URL>& url) const {
    if (!url || *deliveredArchive == url) return;
    // Recorded before the host is called, so that the same URL coming in during the callback is
    // already known.
    deliveredArchive.set(url);
    if (receivedArchive) receivedArchive(*url);
}

// The flag takes effect at once, while complete() waits for kCloseDelay: in that gap neither a
// start nor a celebration can slip in.
void OvrixSessionView::closeFlow() const {
    isCanceling.set(true);
    complete();
}

void OvrixSessionView::onAppear() const {
    if (*isPreview || *checksStarted) return;
    // Set ahead of the early returns below, so appearing again never repeats the checks, even
    // after a refusal.
    checksStarted.set(true);
    const CameraPermissionStatus status = session()->permissions.get();
    if (cameraRefused(status)) {
        showCameraError.set(true);
        return;
    }
    // The camera asks the person when the permission is not known yet: the checks wait for the answer.
    if (status == CameraPermissionStatus::notDetermined && CaptureSession::isSupported()) {
        awaitingPermission.set(true);
        return;
    }
    // Also reached with an undetermined permission on an unsupported device: it gets its alert
    // without waiting for an answer about a camera it cannot use.
    checkDeviceAndVolume();
}

void OvrixSessionView::checkDeviceAndVolume() const {
    if (!CaptureSession::isSupported()) {
        isUnsupportedDevice.set(true);
        return;
    }
    // The comparison is strict: with the threshold of 0.75, a volume of 0.5 shows the volume page,
    // while exactly 0.75 goes straight to leveling.
    if (av::SystemVolume::shared().volume() < kVolumeThreshold) {
        currentPage.set(0);
        showAudio.set(true);
    } else {
        currentPage.set(1);
        start();
    }
}

void OvrixSessionView::start() const {
    if (*isCanceling || *isClosing || *showCameraError || *startRequested) return;
    // Never reset, so a start that fails is not tried again in this flow.
    startRequested.set(true);
    currentPage.set(1);
    const OvrixSessionView view = *this;
    session()->start().onMain([view](const Result<void>& result) {
        if (result.hasValue()) return;
        std::cout << "Error starting scanner: " << reasonOf(result.error()) << std::endl;
        // Raises the alert; when it is dismissed, the flag falls and the handler in body() closes
        // the flow.
        if (isUnsupportedDeviceError(result.error())) view.isUnsupportedDevice.set(true);
        // The flow cannot go on without it: the host hears it from the main queue.
        if (isExhaustion(result.error())) std::rethrow_exception(result.error());
    });
}

void OvrixSessionView::complete() const {
    if (*isClosing) return;
    // Set before the delay and not inside it, so a second tap within the 0.25 seconds schedules
    // nothing.
    isClosing.set(true);
    const OvrixSessionView view = *this;
    // The copied view keeps the voice and the lifetime alive until the cancellation has answered,
    // even if the screen is gone by then.
    DispatchQueue::main().asyncAfter(kCloseDelay, [view] {
        // Muted ahead of the cancellation, so that states published while it runs play nothing.
        view.enableSounds.set(false);
        // The change handler in body() would pass this on to the voice, but only when the view
        // updates; the direct write below does not depend on that.
        view.enableVoice.set(false);
        // Silenced before it is stopped, so that nothing asked for in between is spoken.
        view.speech->isEnabled = false;
        view.speech->stop();
        // If the controller's release has already closed the lifetime, this waits for that same
        // cancellation and starts no other.
        view.lifetime->close().onMain([view](const Result<void>& result) {
            if (!result.hasValue()) {
                std::cout << "Error stopping the scanner: " << reasonOf(result.error()) << std::endl;
            }
            // Called after a failed cancellation too, since the host would otherwise keep showing
            // a closed flow. The rethrow below comes last for the same reason.
            if (view.onDismiss) view.onDismiss();
            if (!result.hasValue() && isExhaustion(result.error())) std::rethrow_exception(result.error());
        });
    });
}

AnyView OvrixSessionView_Previews::previews() {
    return OvrixSessionView([](const URL&) {}, [](CaptureSessionState) {}, [] {});
}

}  // namespace ovrix
