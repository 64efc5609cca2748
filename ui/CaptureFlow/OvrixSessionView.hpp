#pragma once

#include <memory>
#include <optional>

#include "core/CameraKit/Camera/CameraPermissionStatus.hpp"
#include "core/CaptureSession/CaptureSessionState.hpp"
#include "core/CaptureSession/OvrixCaptureSession.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"
#include "ui/Audio/AudioPlayer.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/CaptureFlow/CaptureLifetime.hpp"
#include "ui/Theme/IsPreviewKey.hpp"

namespace ovrix {

// The root of one guided scan. It owns the capture (made when the view is first installed), the
// voice and the sound effects; lays out the camera picture, the pager of the six step pages and the
// top bar with the close and audio buttons; turns every state the capture publishes into a host
// callback, a sound and a page; runs the start-up checks (camera permission, device support, system
// volume) once, starts the capture and closes the flow once.
//
// The celebration (the completed sound, the confetti and the capture-complete sheet) comes when the
// capture has finished with an archive; packing, and a packing that fails, show the finished page
// alone (which tells of the failure). A camera that may not be used (refused or restricted) raises
// the permission notice, which can close the flow, and no capture starts while it stands.
class OvrixSessionView : public platform::View<OvrixSessionView> {
public:
    // System output volume below which the volume check comes first.
    static constexpr float kVolumeThreshold = 0.75f;
    // Time between a request to close and the silencing and cancelling of the flow.
    static constexpr double kCloseDelay = 0.25;

    // Makes the audio player and the voice now; the capture is made when the view is first installed.
    OvrixSessionView(platform::Closure<void(const platform::URL&)> receivedArchive,
                     platform::Closure<void(CaptureSessionState)> onStatus, platform::Closure<void()> onDismiss);

    platform::AnyView body() const override;

    // Owned objects, made with the view value.
    std::shared_ptr<AudioPlayer> player;
    platform::ObservedObject<SpeechSynthesizer> speech;
    // The capture, shared with the controller (which reads the session and whose release ends it).
    std::shared_ptr<CaptureLifetime> lifetime;

    // Start-up checks: once per root view, when it first comes on screen.
    void onAppear() const;
    // Turns to the leveling page and starts the capture; refused once the flow is closing, while the
    // camera may not be used, or when a capture was started already.
    void start() const;
    // The close sequence: after kCloseDelay, silences the flow, cancels the capture and asks the host
    // to dismiss. Only the first call closes.
    void complete() const;

private:
    platform::AnyView camera() const;
    void handleSessionState(CaptureSessionState state) const;
    void playSounds(CaptureSessionState state) const;
    void handlePermissions(CameraPermissionStatus status) const;
    void handleRecordingUrl(const std::optional<platform::URL>& url) const;
    // Every way out of the flow: the close button, the notices and the sheet.
    void closeFlow() const;
    // The checks after the camera permission: device support, then the system volume.
    void checkDeviceAndVolume() const;
    const std::shared_ptr<CaptureSession>& session() const;

    platform::Environment<IsPreviewKey> isPreview;
    platform::StateObject<OvrixCaptureSession> captureSession;
    platform::State<bool> showAudio{false};
    platform::State<int> currentPage{0};
    platform::State<bool> showCameraError{false};
    platform::State<bool> showConfetti{false};
    platform::State<bool> captureComplete{false};
    platform::State<bool> isCanceling{false};
    platform::State<bool> isUnsupportedDevice{false};
    platform::State<bool> enableSounds{true};
    platform::State<bool> enableVoice{true};
    // The start-up checks ran; they wait for the camera's answer while the permission is not known.
    platform::State<bool> checksStarted{false};
    platform::State<bool> awaitingPermission{false};
    platform::State<bool> startRequested{false};
    platform::State<bool> isClosing{false};
    // The archive handed to the host (each one once).
    platform::State<std::optional<platform::URL>> deliveredArchive{std::nullopt};

    platform::Closure<void(const platform::URL&)> receivedArchive;
    platform::Closure<void(CaptureSessionState)> onStatus;
    platform::Closure<void()> onDismiss;
};

// The root view with callbacks that do nothing and no theme.
struct OvrixSessionView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
