#pragma once

#include <memory>

#include "core/CaptureSession/CaptureSession.hpp"

namespace ovrix {

// What the root view keeps for the whole flow: the capture session, built with its configuration.
class OvrixCaptureSession : public platform::ObservableObject {
public:
    explicit OvrixCaptureSession(CaptureSessionConfiguration configuration)
        : session(CaptureSession::make(std::move(configuration))) {}

    const std::shared_ptr<CaptureSession> session;
};

}  // namespace ovrix
