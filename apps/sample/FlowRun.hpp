#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/sample/ScriptedPerson.hpp"
#include "apps/sample/SessionProgress.hpp"
#include "apps/sample/Stage.hpp"
#include "core/CaptureSession/CaptureFailure.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "ui/CaptureFlow/OvrixSessionViewController.hpp"
#include "ui/CaptureFlow/OvrixSessionViewControllerDelegate.hpp"

namespace ovrix::sample {

struct FlowRunOptions {
    // Someone presses what the flow asks for (else only the mouse does).
    bool scriptedPerson = true;
    // Seconds the scripted person looks at a button before pressing it.
    double reactionTime = 1.0;
    // The scripted person first switches the phone's voice off (the audio button), as someone with
    // a muted phone: the prompts are then only shown.
    bool voiceOff = false;
    // Seconds (on the run's clock) after which the scripted person gives up and closes the flow.
    double timeout = 60;
    // A picture of the window every 1 ÷ fps seconds, as DIR/frame-0000.png, ... (virtual clock only).
    std::optional<std::filesystem::path> recordTo;
    double fps = 10;
};

// What the host heard of one flow.
struct FlowOutcome {
    std::vector<CaptureSessionState> states;
    std::optional<platform::URL> archive;
    std::optional<CaptureFailure> failure;
    std::optional<CameraPermissionStatus> permission;  // as the capture last read it
    bool dismissed = false;     // the flow asked to be dismissed
    bool windowClosed = false;  // the person closed the window first
    bool gaveUp = false;        // the scripted person closed the flow at the time-out
    double seconds = 0;         // on the run's clock, until the capture finished or the run ended
};

// One scan in the framework's flow, as a host application runs it: the controller presented on a
// stage, the delegate's calls reported, and the flow served until it asks to be dismissed (or the
// window is closed), on the real clock or on a virtual one stepped a camera frame at a time.
// Afterwards the controller is released and the capture is waited for until it has cleaned up.
class FlowRun : public OvrixSessionViewControllerDelegate, public std::enable_shared_from_this<FlowRun> {
public:
    // `report` hears one line per event (states, verdicts, countdown, presses, what the phone says); may
    // be empty.
    FlowRun(Stage& stage, platform::ManualClock* clock, FlowRunOptions options,
            std::function<void(const std::string&)> report);

    FlowOutcome run();

    void ovrixSessionDidRecieveArchive(OvrixSessionViewController& controller, const platform::URL& archive) override;
    void ovrixSessionDidChangeStatus(OvrixSessionViewController& controller, CaptureSessionState status) override;
    void ovrixSessionWillDismiss(OvrixSessionViewController& controller) override;

private:
    double elapsed() const;
    // Once the flow has made its capture: its progress and failures are reported.
    void watchCapture();
    // The scripted person's turn, and the give-up at the time-out.
    void act();
    void stepVirtualClock();
    void recordFrameIfDue();
    void waitForCaptureToEnd(const std::weak_ptr<CaptureSession>& capture);
    void say(const std::string& line) const;

    Stage& stage_;
    platform::ManualClock* clock_;
    FlowRunOptions options_;
    std::function<void(const std::string&)> report_;
    std::shared_ptr<OvrixSessionViewController> controller_;
    std::optional<ScriptedPerson> person_;
    std::optional<SessionProgress> progress_;
    platform::AnyCancellable failureSubscription_;
    platform::AnyCancellable speechSubscription_;
    std::weak_ptr<CaptureSession> capture_;
    FlowOutcome outcome_;
    double began_ = 0;
    bool voiceSwitchedOff_ = false;
    int framesRecorded_ = 0;
};

}  // namespace ovrix::sample
