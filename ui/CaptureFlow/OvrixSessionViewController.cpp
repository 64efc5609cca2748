#include "ui/CaptureFlow/OvrixSessionViewController.hpp"

#include "platform/ui/Primitives.hpp"
#include "ui/CaptureFlow/OvrixSessionView.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

using namespace platform;

OvrixSessionViewController::OvrixSessionViewController(std::weak_ptr<OvrixSessionViewControllerDelegate> delegate)
    : hostingView(std::make_shared<HostingController>(AnyView(EmptyView()))), delegate(std::move(delegate)) {}

std::shared_ptr<OvrixSessionViewController> OvrixSessionViewController::make(
    OvrixThemeConfiguration theme, std::weak_ptr<OvrixSessionViewControllerDelegate> delegate) {
    std::shared_ptr<OvrixSessionViewController> controller(new OvrixSessionViewController(std::move(delegate)));
    // The flow's callbacks hold the controller weakly: a released controller hears nothing more.
    const std::weak_ptr<OvrixSessionViewController> weak = controller;
    auto withDelegate = [weak](auto call) {
        auto self = weak.lock();
        if (!self) return;
        if (auto listener = self->delegate.lock()) call(*self, *listener);
    };
    OvrixSessionView root(
        [withDelegate](const URL& archive) {
            withDelegate([&](OvrixSessionViewController& self, OvrixSessionViewControllerDelegate& listener) {
                listener.ovrixSessionDidRecieveArchive(self, archive);
            });
        },
        [withDelegate](CaptureSessionState status) {
            withDelegate([&](OvrixSessionViewController& self, OvrixSessionViewControllerDelegate& listener) {
                listener.ovrixSessionDidChangeStatus(self, status);
            });
        },
        [withDelegate] {
            withDelegate([](OvrixSessionViewController& self, OvrixSessionViewControllerDelegate& listener) {
                listener.ovrixSessionWillDismiss(self);
            });
        });
    controller->lifetime_ = root.lifetime;
    controller->hostingView->setRootView(applyTheme(root, std::move(theme)));
    return controller;
}

OvrixSessionViewController::~OvrixSessionViewController() {
    // The one cancellation of the flow: a close already asked for is not repeated. A close that runs
    // out of memory is left to the capture's lifetime, which lets nothing out either.
    if (lifetime_ && lifetime_->session()) {
        try {
            (void)lifetime_->close();
        } catch (...) {
        }
    }
}

void OvrixSessionViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addChild(hostingView);
    view()->addSubview(hostingView->view());
    setupConstraints();
}

// The hosted view covers the controller's whole view, under the status bar and the home indicator
// too: the root view keeps its buttons inside the safe area itself.
void OvrixSessionViewController::setupConstraints() {
    const auto& hosted = hostingView->view();
    hosted->setFrame(view()->bounds());
    hosted->autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
}

}  // namespace ovrix
