#pragma once

#include <functional>

#include "platform/foundation/Export.hpp"

namespace platform::av {

// The camera permission as the system reports it. Values outside the four named ones can occur (a
// newer system); callers must handle them.
enum class AuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// The system's record of the camera permission. The simulated phone sets it from its scene; a test
// sets it directly. Thread-safe.
class OVRIX_API CameraAuthorization {
public:
    static AuthorizationStatus status();
    static void setStatus(AuthorizationStatus status);
    // What the person answers when asked (default: they allow it).
    static void setAnswerToRequest(bool grants);
    // Asks for access when the status is not determined (the answer then becomes the status) and
    // reports whether access is granted. The handler runs later on a background thread, never on the
    // caller's thread.
    static void requestAccess(std::function<void(bool granted)> handler);
    // How many times access was asked for while the status was not determined.
    static int promptCount();
    // Back to not determined, answering yes, no prompts counted.
    static void reset();
    // The camera delivers frames only while this holds: the permission is authorized or not yet determined
    // (denied, restricted and unknown states deliver nothing).
    static bool allowsCapture();
};

}  // namespace platform::av
