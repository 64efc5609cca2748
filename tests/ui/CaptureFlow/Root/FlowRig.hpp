#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "platform/av/AudioMixer.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/DesignTimePreview.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/ButtonsOnScreen.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Window.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "testing/scan/IconButtons.hpp"
#include "testing/scan/Stage.hpp"
#include "tests/support/CaptureSessionStatePrinting.hpp"
#include "tests/support/PhoneFakes.hpp"
#include "tests/support/TimeLimits.hpp"
#include "ui/CaptureFlow/OvrixSessionView.hpp"
#include "ui/CaptureFlow/OvrixSessionViewController.hpp"
#include "ui/CaptureFlow/Pages/FinishedPageView.hpp"
#include "ui/CaptureFlow/Pages/LevelingPageView.hpp"
#include "ui/CaptureFlow/Pages/PosingPageView.hpp"
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"
#include "ui/CaptureFlow/Pages/VolumePageView.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"

namespace ovrix::testing {

namespace fs = std::filesystem;

// The host application's side: every delegate call, in order, with the moment it came.
class HostLog : public OvrixSessionViewControllerDelegate {
public:
    struct Call {
        std::string what;  // "status <state>", "archive", "dismiss"
        double time;
    };

    void ovrixSessionDidRecieveArchive(OvrixSessionViewController&, const platform::URL& archive) override {
        archives.push_back(archive);
        log("archive");
    }
    void ovrixSessionDidChangeStatus(OvrixSessionViewController&, CaptureSessionState status) override {
        statuses.push_back(status);
        log("status " + std::string(rawValue(status)));
        if (onStatus) onStatus(status);
    }
    void ovrixSessionWillDismiss(OvrixSessionViewController&) override {
        ++dismissals;
        log("dismiss");
    }

    // The calls' names, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& call : calls) out.push_back(call.what);
        return out;
    }
    std::optional<std::size_t> indexOf(const std::string& what) const {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].what == what) return i;
        }
        return std::nullopt;
    }

    std::vector<Call> calls;
    std::vector<CaptureSessionState> statuses;
    std::vector<platform::URL> archives;
    int dismissals = 0;
    std::function<void(CaptureSessionState)> onStatus;

private:
    void log(std::string what) {
        calls.push_back({std::move(what), platform::secondsOf(platform::Clock::current()->now().time_since_epoch())});
    }
};

// The flow as a host application runs it on the simulated phone: the controller presented in an
// offscreen window (drawn at half a pixel a point, enough for touches to find what is drawn), a
// Documents folder of its own, recording fakes for speech, analytics and the idle timer, a silent
// sound mixer, and a manual clock stepped one camera frame at a time.
class FlowRig {
    // Made first: the simulated phone's scene starts on the clock current then.
    platform::ManualClock clock_;

public:
    static constexpr double kFrame = 1.0 / 30;

    // The paced scene the sample host plays, with the given changes.
    static platform::sim::Scene scene(const std::function<void(platform::sim::Scene&)>& change = {}) {
        auto scene = platform::sim::SimulatedWorld::shippedScene("guided-capture");
        if (change) change(scene);
        return scene;
    }

    enum class Delegate { host, none };
    // Offscreen, or a real window under SDL's dummy video driver (no display needed).
    enum class Stage { offscreen, window };

    // With no scene, no simulated phone: the system has no camera, as a host that made none.
    explicit FlowRig(std::optional<platform::sim::Scene> scene, OvrixThemeConfiguration theme = OvrixThemeConfiguration(),
                     Delegate delegate = Delegate::host, Stage stage = Stage::offscreen)
        : fakes_("flow", analytics, idleTimer, PhoneFakes::Screens{speech, mixer}) {
        if (scene) phone_.emplace(std::move(*scene));
        if (stage == Stage::window) {
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            stage_ = std::make_unique<scan::WindowStage>();
        } else {
            stage_ = std::make_unique<scan::OffscreenStage>(0.5);
        }
        host = std::make_shared<HostLog>();
        controller = OvrixSessionViewController::make(
            std::move(theme), delegate == Delegate::host ? host : std::weak_ptr<OvrixSessionViewControllerDelegate>());
        stage_->window().setRootViewController(controller);
        stage_->serve();
    }
    ~FlowRig() {
        release();
        stage_.reset();
        phone_.reset();
    }
    FlowRig(const FlowRig&) = delete;
    FlowRig& operator=(const FlowRig&) = delete;

    platform::ManualClock& clock() { return clock_; }
    platform::Window& window() { return stage_->window(); }

    // One camera frame's time: every frame due reaches the capture, then the main queue and the
    // window are served.
    void step() {
        clock_.advance(kFrame);
        settle();
    }
    // Steps until `done` holds; false after `seconds` of virtual time.
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        const double end = clock_.elapsed() + seconds;
        while (!done()) {
            if (clock_.elapsed() > end) return false;
            step();
        }
        return true;
    }
    bool stepUntilStatus(CaptureSessionState state, double seconds = 60) {
        return stepUntil([&] { return std::count(host->statuses.begin(), host->statuses.end(), state) > 0; }, seconds);
    }
    void stepFor(double seconds) {
        const double end = clock_.elapsed() + seconds;
        while (clock_.elapsed() < end) step();
    }

    // The button showing the key's text, when a touch would reach it now.
    std::optional<platform::Point> button(const std::string& key) {
        return platform::buttonPoint(window(), stringValue(platform::LocalizedStringKey(key)));
    }
    // Presses it once it can be pressed (cards slide in); false when it never could within `seconds`.
    bool press(const std::string& key, double seconds = 5) {
        std::optional<platform::Point> found;
        if (!stepUntil([&] { return (found = button(key)).has_value(); }, seconds)) return false;
        platform::tap(window(), *found);
        settle();
        return true;
    }
    std::optional<platform::Point> closeButton() { return scan::closeButtonPoint(window()); }
    // What the flow showed when the close button was pressed last.
    struct ClosePress {
        std::optional<CaptureSessionState> state;  // the capture's
        std::optional<int> page;
    };
    std::optional<ClosePress> closePressed;
    // Taps the close button `times` times in one turn, once it can be pressed; false when it never
    // could within `seconds`. Steps for it: a test that means a state holds the flow there.
    bool pressClose(int times = 1, double seconds = 5) {
        std::optional<platform::Point> close;
        if (!stepUntil([&] { return (close = closeButton()).has_value(); }, seconds)) return false;
        closePressed = ClosePress{captureState(), page()};
        for (int i = 0; i < times; ++i) platform::tap(window(), *close);
        settle();
        return true;
    }
    // The capture's state now; none without a controller.
    std::optional<CaptureSessionState> captureState() {
        if (!controller) return std::nullopt;
        const auto capture = controller->captureSession();
        return capture ? std::optional(capture->state.get()) : std::nullopt;
    }

    // The page the pager shows (0 volume ... 5 finished), none while it slides between two.
    std::optional<int> page() {
        std::optional<int> shown;
        int count = 0;
        for (platform::HostingView* tree : platform::hostingViews(window())) {
            if (auto index = pageOf(tree->host())) {
                shown = index;
                ++count;
            }
        }
        return count == 1 ? shown : std::nullopt;
    }
    // The first view of type V shown in any tree, or null.
    template <class V>
    platform::Node* find() {
        for (platform::HostingView* tree : platform::hostingViews(window())) {
            if (platform::Node* node = tree->host().findType<V>()) return node;
        }
        return nullptr;
    }
    // Whether a view of type V is shown in any tree.
    template <class V>
    bool shows() {
        for (platform::HostingView* tree : platform::hostingViews(window())) {
            if (tree->host().findType<V>()) return true;
        }
        return false;
    }

    // Whether a view of type V is drawn inside the window (a bottom sheet waits below its edge).
    template <class V>
    bool showsOnScreen() {
        for (platform::HostingView* tree : platform::hostingViews(window())) {
            platform::Node* node = tree->host().findType<V>();
            if (!node) continue;
            const platform::Point centre = node->frame().center().applying(node->drawTransform) + tree->originIn(&window());
            if (window().bounds().contains(centre)) return true;
        }
        return false;
    }

    // After a press that closes the flow: lets the close delay pass, then waits (serving the main
    // queue) for the cancellation, which runs on another thread, to end in the request to dismiss.
    bool waitForDismissal() {
        stepFor(OvrixSessionView::kCloseDelay + kFrame);
        return waitFor([&] { return host->dismissals > 0; });
    }

    // Releases the controller, as a host that removes it, and waits until the controller and its
    // capture are gone, the capture having cleaned up (letting a close that was asked for just before
    // run its course); false when either never went.
    bool release() {
        if (!controller) return true;
        const std::weak_ptr<CaptureSession> capture = controller->captureSession();
        const std::weak_ptr<OvrixSessionViewController> released = controller;
        stage_->window().setRootViewController(nullptr);
        controller.reset();
        return serveWindowUntil([&] { return capture.expired() && released.expired(); });
    }
    // Gives a second for a close and the window drawn without the flow (what it drew last held the
    // flow's views), then waits in real time for the threads that still hold a reference to let go;
    // false when `done` never holds. Nothing of the test's is called: it may be going away.
    bool serveWindowUntil(const std::function<bool()>& done) {
        const double end = clock_.elapsed() + 1;
        return waitFor([&] {
            if (clock_.elapsed() < end) {
                clock_.advance(kFrame);
                stage_->serve();
            }
            return done();
        });
    }
    // Releases the controller and serves only the main queue, never the window: as a host busy
    // elsewhere, whose window still holds what it drew last.
    void releaseWithoutServingTheWindow() {
        stage_->window().setRootViewController(nullptr);
        controller.reset();
    }
    // Serves the main queue without moving time until `done` holds (work on other threads ends in a
    // main-queue block); false after 30 s of waiting on an idle machine.
    bool waitFor(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            clock_.runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }

    // What is in the Documents folder, sorted.
    std::vector<std::string> documents() const { return fakes_.documentNames(); }
    const fs::path& documentsPath() const { return fakes_.documents(); }
    // How often the capture was cancelled: each cancellation tracks "capture_closed".
    int cancellations() const {
        int count = 0;
        for (const auto& event : analytics->events()) count += event.eventType == "capture_closed";
        return count;
    }

    std::shared_ptr<platform::av::RecordingSpeechEngine> speech =
        std::make_shared<platform::av::RecordingSpeechEngine>(
            std::vector<platform::av::SpeechSynthesisVoice>{{"us", "Voice", "en-US", {}}}, 0.1);
    std::shared_ptr<platform::av::AudioMixer> mixer = platform::av::AudioMixer::makeSilent();
    std::shared_ptr<platform::analytics::RecordingAnalyticsClient> analytics =
        std::make_shared<platform::analytics::RecordingAnalyticsClient>();
    std::shared_ptr<platform::device::RecordingIdleTimer> idleTimer =
        std::make_shared<platform::device::RecordingIdleTimer>();
    std::shared_ptr<HostLog> host;
    std::shared_ptr<OvrixSessionViewController> controller;
    // Each page the pager came to rest on, in order.
    std::vector<int> pagesShown;
    // Runs after every step, once the window has been drawn.
    std::function<void()> afterStep;

private:
    void settle() {
        if (controller) {
            if (const auto capture = controller->captureSession()) {
                const auto& camera = capture->cameraSession();
                camera->captureSession()->waitForPendingFrames();
                camera->visionQueue().sync([] {});
            }
        }
        clock_.runUntilIdle();
        stage_->serve();
        if (const auto shown = page(); shown && (pagesShown.empty() || pagesShown.back() != *shown)) {
            pagesShown.push_back(*shown);
        }
        if (afterStep) afterStep();
    }
    static std::optional<int> pageOf(platform::TreeHost& tree) {
        if (tree.findType<VolumePageView>()) return 0;
        if (tree.findType<LevelingPageView>()) return 1;
        if (tree.findType<PositioningPageView>()) return 2;
        if (tree.findType<PosingPageView>()) return 3;
        if (tree.findType<RecordingPageView>()) return 4;
        if (tree.findType<FinishedPageView>()) return 5;
        return std::nullopt;
    }

    std::optional<platform::sim::SimulatedWorld> phone_;
    PhoneFakes fakes_;
    std::unique_ptr<scan::Stage> stage_;
};

}  // namespace ovrix::testing
