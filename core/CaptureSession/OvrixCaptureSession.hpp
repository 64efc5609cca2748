#pragma once

#include <memory>

#include "core/CaptureSession/CaptureSession.hpp"

namespace ovrix {

// What the root view keeps for the whole flow: the capture session, built with its configuration.
// Making it starts the removal of what captures of processes that died left behind, off the main
// thread, so they go even when this flow is closed before its capture starts.
class OvrixCaptureSession : public platform::ObservableObject {
public:
    explicit OvrixCaptureSession(CaptureSessionConfiguration configuration)
        : session(CaptureSession::make(std::move(configuration))), leftoversRemoved(session->removeLeftovers()) {}

    const std::shared_ptr<CaptureSession> session;
    // Done once the leftovers are gone.
    const platform::Task<void> leftoversRemoved;
};

}  // namespace ovrix
