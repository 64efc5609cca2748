#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "testing/scan/SessionProgress.hpp"

namespace ovrix::scan {

// Does for a capture session what the capture flow's pages do, without any screen: starts each step
// when it begins, continues once the step's manager has finished, and reports what happens.
class ScanDriver {
public:
    struct Outcome {
        std::vector<CaptureSessionState> states;  // every state change, in order
        std::optional<platform::URL> archive;
        std::optional<CaptureFailure> failure;  // the capture cannot go on
        bool finished = false;
        double seconds = 0;  // on the clock the scan ran on
    };

    // `report` receives one line per event (state changes, verdicts, countdown); may be empty.
    ScanDriver(std::shared_ptr<CaptureSession> session, std::function<void(const std::string&)> report);

    // Starts the capture and steps `clock` one camera frame at a time until the capture has finished
    // or failed, or `timeout` seconds of virtual time have passed. Call on the main thread.
    Outcome runOnVirtualClock(platform::ManualClock& clock, double timeout);
    // The same on the real clock, serving the main run loop.
    Outcome runOnRealClock(double timeout);
    // Runs until `done` holds or `timeout` virtual seconds pass (after runOnVirtualClock started it).
    void stepUntil(platform::ManualClock& clock, const std::function<bool()>& done, double timeout);

    const Outcome& outcome() const { return outcome_; }

private:
    void observe();
    bool ended() const;
    void say(const std::string& line) const;

    std::shared_ptr<CaptureSession> session_;
    std::function<void(const std::string&)> report_;
    SessionProgress progress_;
    Outcome outcome_;
    std::optional<platform::Task<void>> startTask_;
    std::vector<platform::AnyCancellable> subscriptions_;
};

}  // namespace ovrix::scan
