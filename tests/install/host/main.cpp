// A host application outside the framework's tree: presents the scan flow in a window that is not
// on screen, on a virtual clock and the simulated phone, until the capture has started; then it
// releases the controller. It prints what its delegate heard and where the framework's resources
// were found, and fails (status 1) when the flow did not start.

#include <chrono>
#include <iostream>
#include <thread>
#include <memory>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/sim/SimulatedDevice.hpp"
#include "platform/ui/Window.hpp"
#include "ui/CaptureFlow/OvrixSessionViewController.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"

namespace {

struct Host : ovrix::OvrixSessionViewControllerDelegate {
    std::vector<ovrix::CaptureSessionState> statuses;
    void ovrixSessionDidRecieveArchive(ovrix::OvrixSessionViewController&, const platform::URL&) override {}
    void ovrixSessionDidChangeStatus(ovrix::OvrixSessionViewController&, ovrix::CaptureSessionState status) override {
        statuses.push_back(status);
        std::cout << "status: " << ovrix::rawValue(status) << "\n";
    }
    void ovrixSessionWillDismiss(ovrix::OvrixSessionViewController&) override {}
};

}  // namespace

int main() {
    platform::ManualClock clock;
    auto scene = platform::sim::SimulatedDevice::shippedScene("guided-capture");
    scene.volume = platform::sim::Track<double>::constant(1.0);  // loud enough: no volume check
    platform::sim::SimulatedDevice phone(scene);

    auto host = std::make_shared<Host>();
    auto controller = ovrix::OvrixSessionViewController::make(ovrix::OvrixThemeConfiguration(), host);
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 390, 844});
    window->safeAreaInsets = {47, 0, 34, 0};
    window->setRootViewController(controller);
    auto canvas = platform::Canvas::ofSize({390, 844});
    for (int frame = 0; frame < 90; ++frame) {
        clock.advance(1.0 / 30);
        window->render(canvas);
    }
    // Released mid-flow, the capture cleans up by itself; the host serves the main queue meanwhile.
    std::weak_ptr<ovrix::CaptureSession> capture = controller->captureSession();
    window->setRootViewController(nullptr);
    controller.reset();
    for (int turn = 0; turn < 5000 && !capture.expired(); ++turn) {
        clock.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::cout << "resources: " << platform::Bundle::framework().bundlePath() << "\n";
    std::cout << "text: " << ovrix::stringValue(platform::LocalizedStringKey("Leveling.Button.LevelPhone")) << "\n";
    const bool started = !host->statuses.empty() && host->statuses.back() == ovrix::CaptureSessionState::leveling;
    return started && capture.expired() ? 0 : 1;
}
