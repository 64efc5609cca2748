/*
 * Drives a capture session by reacting to the values it publishes, and gathers the outcome while a
 * manual clock or the main run loop turns. The constructor subscribes before either run method
 * starts the session, so its first state changes are recorded too. The subscriptions deliver on
 * the main queue, which both run methods serve while they wait, so outcome_ is filled without a
 * lock. Both runs stop on ended() or the timeout and differ in how time passes.
 */
#include "testing/scan/ScanDriver.hpp"

#include <chrono>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"

namespace ovrix::scan {

ScanDriver::ScanDriver(std::shared_ptr<CaptureSession> session, std::function<void(const std::string&)> report)
    : session_(std::move(session)), report_(std::move(report)), progress_(session_, report_) {
    observe();
}

void ScanDriver::say(const std::string& line) const {
    if (report_) report_(line);
}

void ScanDriver::observe() {
    const auto main = platform::DispatchQueue::main();
    auto* self = this;  // the driver outlives its subscriptions, which it owns
    // The closures hold the session weakly, so a subscription does not prolong its life.
    const std::weak_ptr<CaptureSession> weak = session_;
    // Duplicates are removed before the hop to the main queue, so a state published twice in a row
    // neither adds to the list nor starts its step again.
    subscriptions_.push_back(session_->pub_state().removeDuplicates().receive(main).sink(
        [self, weak](CaptureSessionState state) {
            auto session = weak.lock();
            if (!session) return;
            self->outcome_.states.push_back(state);
            self->say("state: " + std::string(rawValue(state)));
            switch (state) {
                case CaptureSessionState::leveling:
                case CaptureSessionState::positioning:
                case CaptureSessionState::posing:
                case CaptureSessionState::recording:
                    // The step's page starts it once its instructions have been given.
                    session->startStep();
                    break;
                case CaptureSessionState::finished:
                    self->outcome_.finished = true;
                    break;
                default:
                    break;
            }
        }));
    // This and the next two subscriptions act on finished alone and name the step that is being
    // left. They use the session and not the driver.
    subscriptions_.push_back(session_->pub_positioningState().receive(main).sink([weak](OvrixState state) {
        if (auto session = weak.lock(); session && state == OvrixState::finished) {
            session->checkAndContinue(CaptureSessionState::positioning, false);
        }
    }));
    subscriptions_.push_back(session_->pub_posingState().receive(main).sink([weak](OvrixState state) {
        if (auto session = weak.lock(); session && state == OvrixState::finished) {
            session->checkAndContinue(CaptureSessionState::posing, false);
        }
    }));
    subscriptions_.push_back(session_->pub_recordingState().receive(main).sink([weak](OvrixState state) {
        if (auto session = weak.lock(); session && state == OvrixState::finished) {
            session->checkAndContinue(CaptureSessionState::recording);
        }
    }));
    subscriptions_.push_back(
        session_->pub_recordingUrl().receive(main).sink([self](const std::optional<platform::URL>& url) {
            // An empty value is skipped, so it cannot wipe an archive already noted; the failure
            // below is kept the same way.
            if (url) self->outcome_.archive = url;
        }));
    subscriptions_.push_back(
        session_->pub_failure().receive(main).sink([self](const std::optional<CaptureFailure>& failure) {
            if (failure) self->outcome_.failure = failure;
        }));
}

// The finished state and the archive come through separate subscriptions, so success waits for
// both, in either order. A failure ends the run by itself.
bool ScanDriver::ended() const { return (outcome_.finished && outcome_.archive) || outcome_.failure; }

void ScanDriver::stepUntil(platform::ManualClock& clock, const std::function<bool()>& done, double timeout) {
    const auto& camera = session_->cameraSession();
    // The limit is compared with the clock's own elapsed time, which is not reset here: a clock
    // already at 20 with a timeout of 30 has 10 seconds left.
    while (!done() && clock.elapsed() < timeout) {
        clock.advance(1.0 / 30.0);
        // The order lets done() see what this frame caused: first the frames are waited for, then
        // an empty block on the vision queue waits for the work queued there, and last the clock
        // runs what has become due.
        camera->captureSession()->waitForPendingFrames();
        camera->visionQueue().sync([] {});
        clock.runUntilIdle();
    }
    outcome_.seconds = clock.elapsed();
}

ScanDriver::Outcome ScanDriver::runOnVirtualClock(platform::ManualClock& clock, double timeout) {
    startTask_ = session_->start();
    stepUntil(clock, [this] { return ended(); }, timeout);
    return outcome_;
}

ScanDriver::Outcome ScanDriver::runOnRealClock(double timeout) {
    const auto began = std::chrono::steady_clock::now();
    startTask_ = session_->start();
    bool timedOut = false;
    auto timer = platform::Timer::scheduledTimer(timeout, false, [&timedOut](platform::Timer&) { timedOut = true; });
    platform::RunLoop::main().runUntil([&] { return timedOut || ended(); });
    // The timer's closure refers to the local timedOut, so the timer must be stopped before this
    // method returns; when the scan ended first it has not fired yet.
    timer->invalidate();
    outcome_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return outcome_;
}

}  // namespace ovrix::scan
