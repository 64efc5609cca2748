/*
 * Wraps the platform timer, the main queue and the session so that a step page's late calls do not
 * reach a session that is gone or start the wrong step.
 */
#include "ui/CaptureFlow/Pages/StepPage.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

namespace ovrix::step_page {

Timer timer(platform::TimeInterval seconds) { return platform::TimerPublisher(seconds).autoconnect(); }

void stop(const Timer& timer) { timer.upstream().connect()->cancel(); }

bool startStep(CaptureSession& session, CaptureSessionState step) {
    if (session.state.get() != step) return false;
    return session.startStep();
}

void post(const std::shared_ptr<CaptureSession>& session, platform::Closure<void(CaptureSession&)> action) {
    platform::DispatchQueue::main().async([weak = std::weak_ptr<CaptureSession>(session), action = std::move(action)] {
        // The queue holds only a weak pointer; the lock keeps the session alive while the action
        // runs.
        if (auto session = weak.lock()) action(*session);
    });
}

}  // namespace ovrix::step_page
