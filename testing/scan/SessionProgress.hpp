#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/combine/AnyCancellable.hpp"

namespace ovrix::scan {

// Tells, one line per event, what a capture session sees while it runs: the tilt verdicts, the
// framing and stance verdicts, and the recording's countdown. Lives on the main thread.
class SessionProgress {
public:
    SessionProgress(const std::shared_ptr<CaptureSession>& session, std::function<void(const std::string&)> report);

private:
    std::vector<platform::AnyCancellable> subscriptions_;
};

}  // namespace ovrix::scan
