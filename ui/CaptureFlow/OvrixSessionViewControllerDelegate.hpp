#pragma once

#include "core/CaptureSession/CaptureSessionState.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/foundation/URL.hpp"

namespace ovrix {

class OvrixSessionViewController;

// What the host application hears of a scan, always on the main thread and with the controller
// that calls as the first argument. The controller does not own its delegate.
class OVRIX_API OvrixSessionViewControllerDelegate {
public:
    virtual ~OvrixSessionViewControllerDelegate() = default;

    // The file URL of the finished capture's ZIP archive, once per capture and before the status
    // `finished`. From then on the file is the host's.
    virtual void ovrixSessionDidRecieveArchive(OvrixSessionViewController& controller, const platform::URL& archive) = 0;
    // Every state the capture publishes, repeats included; the first is `idle`.
    virtual void ovrixSessionDidChangeStatus(OvrixSessionViewController& controller, CaptureSessionState status) = 0;
    // The person closed the flow and the capture has been cancelled: the host dismisses the
    // controller now (the framework never does). Once per controller.
    virtual void ovrixSessionWillDismiss(OvrixSessionViewController& controller) = 0;
};

}  // namespace ovrix
