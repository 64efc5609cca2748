#include "ui/CaptureFlow/CaptureLifetime.hpp"

namespace ovrix {

CaptureLifetime::~CaptureLifetime() {
    // Nobody waits for it: the cancellation keeps the session until it has cleaned up. One that
    // cannot be queued for want of memory is left undone: the session, going with this, removes a
    // recording it still has (and a start after a process that died, what that one left).
    if (session_ && !closing_) {
        try {
            (void)session_->cancel();
        } catch (...) {
        }
    }
}

void CaptureLifetime::adopt(std::shared_ptr<CaptureSession> session) { session_ = std::move(session); }

platform::Task<void> CaptureLifetime::close() {
    if (!closing_) closing_ = session_ ? session_->cancel() : platform::runTask([] {});
    return *closing_;
}

}  // namespace ovrix
