#pragma once

#include <memory>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/combine/TimerPublisher.hpp"
#include "platform/functional/Closure.hpp"

// What the step pages share: the timers that close their instruction cards, and the calls that move
// their step on.
namespace ovrix::step_page {

// A repeating timer on the main run loop that connects when it gets its first subscriber.
using Timer = platform::TimerPublisher::Autoconnect;
Timer timer(platform::TimeInterval seconds);

// Stops the timer under the wrapper by cancelling a fresh connection to it (the running one): no
// later tick reaches anyone.
void stop(const Timer& timer);

// Starts the session's step while its state is still `step`, so a call that comes late never starts
// the work of another step. True when the step's work began.
bool startStep(CaptureSession& session, CaptureSessionState step);

// Runs `action` on a later main-queue turn (after the current view update), if the session still
// lives then.
void post(const std::shared_ptr<CaptureSession>& session, platform::Closure<void(CaptureSession&)> action);

}  // namespace ovrix::step_page
