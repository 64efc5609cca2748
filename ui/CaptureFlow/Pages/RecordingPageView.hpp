#pragma once

#include <memory>
#include <optional>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/LocalizedStringKey.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/CaptureFlow/Pages/StepPage.hpp"

namespace ovrix {

// The recording step, on the page's own clock: the instruction card is shown and spoken; the prepare
// timer closes it 3 seconds later and "get ready" is shown and spoken; a tick of the 1.5-second
// get-ready timer later "spin" is shown and spoken and the session's recording step is started. At a
// following tick, once the step runs, the pulsing frame and the pie come up: the pie fills as the
// session counts from 10 to 0, each count is spoken, 0 as the finished prompt. When the session's
// recording has finished, the page clears and moves the session on to processing.
//
// A step that could not start for want of a camera frame is started again at the next frame. One that
// cannot start (the recording's folder could not be written), or has not started four get-ready ticks
// (6 seconds) after "spin", ends in the failure notice, whose Close runs `closeFlow`; so does a
// recording whose frames can no longer be written (the notice then says the scan could not be saved).
class RecordingPageView : public platform::View<RecordingPageView> {
public:
    // The page's own stage, not the session's.
    enum class RecordingState { idle, ready, spin, countdown };
    // Get-ready ticks after "spin" without the step running, before the page gives up.
    static constexpr int kTicksForTheStepToStart = 4;

    // `session` is evaluated once, when the page is first installed.
    RecordingPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session,
                      std::shared_ptr<SpeechSynthesizer> speechSynthesizer, platform::Closure<void()> closeFlow = {},
                      step_page::Timer prepareTimer = step_page::timer(3.0),
                      step_page::Timer getReadyTimer = step_page::timer(1.5));

    // The stage and its prompt; nothing while the card is up.
    void set(RecordingState state) const;
    // Speaks the prompt (none for the empty key) and shows it.
    void set(const platform::LocalizedStringKey& message) const;

    platform::AnyView body() const override;

private:
    void onPrepareTick() const;
    void onGetReadyTick() const;
    void onCount(int count) const;
    void onRecordingState(OvrixState state) const;
    // Starts the recording step unless it has begun or cannot begin; otherwise leaves it waiting for a frame.
    void attemptStep() const;
    void giveUp() const;

    platform::State<bool> showPrepareAlert{false};
    platform::State<RecordingState> recordingUiState{RecordingState::idle};
    platform::State<platform::LocalizedStringKey> message{platform::LocalizedStringKey()};
    // The pie's fill, kept within [0, 1].
    platform::State<double> progress{0.0};
    // When "get ready" came: a get-ready tick that falls with the prepare tick does not end it.
    platform::State<std::optional<platform::TimePoint>> readySince{std::nullopt};
    // The step was asked for and did not begin for want of a frame.
    platform::State<bool> awaitingStep{false};
    platform::State<int> ticksWithoutStep{0};
    platform::State<bool> showFailure{false};
    platform::StateObject<CaptureSession> session;
    platform::ObservedObject<SpeechSynthesizer> speechSynthesizer;
    platform::Closure<void()> closeFlow;
    step_page::Timer prepareTimer;
    step_page::Timer getReadyTimer;
};

// The page over blue, with a session and a voice of its own.
struct RecordingPageView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
