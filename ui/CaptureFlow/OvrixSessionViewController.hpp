#pragma once

#include <memory>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/ViewController.hpp"
#include "ui/CaptureFlow/CaptureLifetime.hpp"
#include "ui/CaptureFlow/OvrixSessionViewControllerDelegate.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The framework's entry point: a host creates one controller per scan, on the main thread, and
// shows it (as a window's root, or as a child of its own controller); the scan starts when the
// flow first comes on screen. The controller shows the flow's root view in the host's theme, edge
// to edge, and passes the flow's archive, states and request to dismiss to its delegate, which it
// does not own. Releasing the controller ends a scan still running (what a close would clean up is
// cleaned up, a finished archive is kept).
class OVRIX_API OvrixSessionViewController : public platform::ViewController {
public:
    static std::shared_ptr<OvrixSessionViewController> make(OvrixThemeConfiguration theme,
                                                             std::weak_ptr<OvrixSessionViewControllerDelegate> delegate);
    // Closes a capture still running, at once: copies of the flow's views may outlive the controller
    // for a while (a window holds what it drew last until it draws again).
    ~OvrixSessionViewController() override;

    // The capture once the flow has come on screen, else null: for hosts that step a virtual clock
    // frame by frame (they wait for its camera) and for diagnostics.
    std::shared_ptr<CaptureSession> captureSession() const { return lifetime_->session(); }

protected:
    void viewDidLoad() override;

private:
    explicit OvrixSessionViewController(std::weak_ptr<OvrixSessionViewControllerDelegate> delegate);
    void setupConstraints();

    const std::shared_ptr<platform::HostingController> hostingView;
    const std::weak_ptr<OvrixSessionViewControllerDelegate> delegate;
    std::shared_ptr<CaptureLifetime> lifetime_;
};

}  // namespace ovrix
