#include "ui/CaptureFlow/CaptureLifetime.hpp"

namespace ovrix {

CaptureLifetime::~CaptureLifetime() {
    // Nobody waits for it: the cancellation keeps the session until it has cleaned up.
    if (session_ && !closing_) (void)session_->cancel();
}

void CaptureLifetime::adopt(std::shared_ptr<CaptureSession> session) { session_ = std::move(session); }

platform::Task<void> CaptureLifetime::close() {
    if (!closing_) closing_ = session_ ? session_->cancel() : platform::runTask([] {});
    return *closing_;
}

}  // namespace ovrix
