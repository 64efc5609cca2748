#pragma once

#include <memory>
#include <optional>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/Task.hpp"
#include "platform/foundation/Export.hpp"

namespace ovrix {

// The capture of one flow for as long as its controller lives: the session once the root view has
// made it, cancelled once whoever closes the flow and however often, and cancelled when it is
// released without a close, so that a controller dropped mid-flow leaves no partial recording on
// disk and the idle timer on (an archive already made stays). Main thread only.
class OVRIX_API CaptureLifetime {
public:
    CaptureLifetime() = default;
    ~CaptureLifetime();
    CaptureLifetime(const CaptureLifetime&) = delete;
    CaptureLifetime& operator=(const CaptureLifetime&) = delete;

    // The session the root view made (once, when it was first installed).
    void adopt(std::shared_ptr<CaptureSession> session);
    const std::shared_ptr<CaptureSession>& session() const { return session_; }

    // Cancels the capture on the first call; every call gives that one cancellation.
    platform::Task<void> close();
    bool isClosed() const { return closing_.has_value(); }

private:
    std::shared_ptr<CaptureSession> session_;
    std::optional<platform::Task<void>> closing_;
};

}  // namespace ovrix
