#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"
#include "testing/scan/ScanDriver.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/support/CaptureSessionStatePrinting.hpp"
#include "tests/support/PhoneFakes.hpp"

namespace ovrix::testing {

namespace fs = std::filesystem;

// One capture on the simulated phone: a scene, a Documents folder of its own, recording fakes for
// analytics and the idle timer, and a virtual clock unless the run is on the real one.
class CaptureRun {
    // Made first: the simulated phone's scene time starts on the clock that is current then.
    std::unique_ptr<platform::ManualClock> virtualClock_;

public:
    enum class Clock { manual, real };

    explicit CaptureRun(const std::string& scene, Clock kind = Clock::manual)
        : virtualClock_(kind == Clock::manual ? std::make_unique<platform::ManualClock>() : nullptr),
          phone_(platform::sim::SimulatedWorld::shippedScene(scene)),
          fakes_("capture", analytics, idleTimer) {
        session = CaptureSession::make(CaptureSessionConfiguration());
        driver.emplace(session, nullptr);
    }
    ~CaptureRun() {
        driver.reset();
        session.reset();
    }
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    platform::ManualClock& clock() { return *virtualClock_; }

    // Where the capture goes from now on (the run's own folder to begin with).
    static void useDocuments(const fs::path& path) { ::setenv("OVRIX_DOCUMENTS_DIR", path.c_str(), 1); }

    // Starts the capture and runs it on the virtual clock until it has reached `state` (or the time-out).
    void runUntil(CaptureSessionState state, double timeout = 60) {
        started = session->start();
        driver->stepUntil(clock(), [&] { return reached(state); }, timeout);
    }
    bool reached(CaptureSessionState state) const {
        const auto& states = driver->outcome().states;
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    // Closes the flow as the root view does, serving the main queue meanwhile.
    void cancel() {
        session->cancel().get();
        clock().runUntilIdle();
    }
    std::vector<std::string> documents() const { return fakes_.documentNames(); }
    const fs::path& documentsPath() const { return fakes_.documents(); }

    std::shared_ptr<platform::analytics::RecordingAnalyticsClient> analytics =
        std::make_shared<platform::analytics::RecordingAnalyticsClient>();
    std::shared_ptr<platform::device::RecordingIdleTimer> idleTimer =
        std::make_shared<platform::device::RecordingIdleTimer>();
    std::shared_ptr<CaptureSession> session;
    std::optional<scan::ScanDriver> driver;
    std::optional<platform::Task<void>> started;

private:
    platform::sim::SimulatedWorld phone_;
    PhoneFakes fakes_;
};

}  // namespace ovrix::testing
