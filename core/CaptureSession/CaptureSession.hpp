#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CameraKit/Camera/CameraBuffer.hpp"
#include "core/CameraKit/Camera/CameraPermissionStatus.hpp"
#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CaptureSession/CaptureError.hpp"
#include "core/CaptureSession/CaptureFailure.hpp"
#include "core/CaptureSession/CaptureSessionConfiguration.hpp"
#include "core/CaptureSession/CaptureSessionState.hpp"
#include "core/MotionKit/MotionDetector.hpp"
#include "core/StateManagers/OvrixState.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Task.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/Bitmap.hpp"
// What the packing of stop() can throw: a host catches each by its type.
#include "Zip/ArchiveError.hpp"
#include "Zip/CompressionError.hpp"
#include "Zip/DataError.hpp"
#include "Zip/EntryError.hpp"

namespace ovrix {

// Known by name only: views that read the capture need not compile the managers and the camera.
class Analytics;
class CameraSession;
class OvrixRecording;
class LevelManager;
class PoseManager;
class PositionManager;
class RecordingManager;
class Pose;

// Runs one guided body scan through idle, leveling, positioning, posing, recording, processing and
// finished. Pages drive it: startStep() when a step begins, checkAndContinue() when its manager has
// finished; leveling moves on by itself. Every published value changes on the main thread.
//
// start(), stop() and cancel() return a Task and run off the main thread, each on a queue of the
// session's own (not the background pool: they wait, for the main thread and for the packing, and the
// packing runs on the pool). start() and cancel() share one queue, so they never overlap; stop() has
// the other, and cancel() waits for a running stop() (the archiving) before it cleans up, so a finished
// archive's URL is published before the return to idle. From cancel() on, nothing moves the
// capture on (a manager it stops reports finished, but no step follows): the state goes to idle and
// stays there until the next start().
//
// A recording that cannot start and a processing that fails are published in `failure`, beside the
// state; a failed capture does not move on (no step starts, no continue acts) until start() clears
// it. A frame that cannot be written is only said ("Error writing frame to disk"): that frame is
// lost and the recording goes on.
class OVRIX_API CaptureSession : public platform::ObservableObject, public std::enable_shared_from_this<CaptureSession> {
public:
    // Builds the camera session (and switches it on), the four managers and every subscription.
    static std::shared_ptr<CaptureSession> make(CaptureSessionConfiguration configuration);
    ~CaptureSession() override;

    // True when the platform has a front depth camera.
    static bool isSupported();

    // Removes what captures of processes that died left in the user's documents folder
    // (RecordingLeftovers), on the queue that start() runs on, so before any start asked for later;
    // start() removes them again in the folder it is about to use. Says once what it removed.
    platform::Task<void> removeLeftovers();
    platform::Task<void> start();
    // Named for `continue(from:shouldStart:)`. Acts one main-queue turn later. Only a start leaves
    // idle: from idle, a step asked for while a start runs is started by the start's last step (or
    // right away when that step has just run); without a start, or after a failed one, nothing moves.
    void continueFrom(CaptureSessionState from, bool shouldStart);
    // Starts the work of the current state. True when it began; false when there was nothing to
    // start, the capture is closed or has failed, or the recording could not begin (no camera frame
    // yet, or its folder could not be written: then `failure` says so).
    bool startStep();
    void checkAndContinue(CaptureSessionState from, bool start = true);
    // Finalizes the recording into its archive and gives the archive's URL. Its task throws what
    // the packing met: the capture's, a file's or the archive code's error (ArchiveError, DataError,
    // CompressionError, EntryError), or running out.
    platform::Task<platform::URL> stop();
    platform::Task<void> cancel();

    // The camera session the capture runs on: for hosts that step a virtual clock frame by frame
    // (they wait for its frames and its vision queue) and for diagnostics.
    const std::shared_ptr<CameraSession>& cameraSession() const noexcept { return cameraSession_; }

    // Stored at construction; nothing reads it afterwards.
    CaptureSessionConfiguration configuration;

    platform::Published<std::optional<CameraBuffer>> cameraBuffer{*this};
    platform::Published<std::optional<platform::Bitmap>> rawFrame{*this};
    platform::Published<std::optional<platform::Bitmap>> previewFrame{*this};
    platform::Published<CaptureSessionState> state{*this, CaptureSessionState::idle};
    platform::Published<std::vector<CaptureSessionState>> states{*this, captureSessionInitialList()};
    platform::Published<CameraPermissionStatus> permissions{*this, CameraPermissionStatus::notDetermined};
    platform::Published<std::optional<platform::URL>> recordingUrl{*this};
    platform::Published<OvrixState> levelState{*this, OvrixState::idle};
    platform::Published<MotionDetector::Level> levelResult{*this, MotionDetector::Level::level};
    platform::Published<double> verticalRotation{*this, 0.0};
    // The leveling step's verdict once the phone has been measured in it: none from the step's start
    // until its first reading has passed the debounce. `levelResult` holds a placeholder until then.
    platform::Published<std::optional<MotionDetector::Level>> measuredLevelResult{*this};
    platform::Published<std::optional<DetectionFeedback>> positioningResult{*this};
    platform::Published<OvrixState> positioningState{*this, OvrixState::idle};
    platform::Published<std::optional<DetectionFeedback>> posingResult{*this};
    platform::Published<OvrixState> posingState{*this, OvrixState::idle};
    platform::Published<OvrixState> recordingState{*this, OvrixState::idle};
    platform::Published<int> recordingCountDown{*this, 0};
    platform::Published<std::optional<CaptureFailure>> failure{*this};

    platform::AnyPublisher<std::optional<CameraBuffer>> pub_cameraBuffer() const { return cameraBuffer.publisher(); }
    platform::AnyPublisher<std::optional<platform::Bitmap>> pub_rawFrame() const { return rawFrame.publisher(); }
    platform::AnyPublisher<std::optional<platform::Bitmap>> pub_previewFrame() const { return previewFrame.publisher(); }
    platform::AnyPublisher<CaptureSessionState> pub_state() const { return state.publisher(); }
    platform::AnyPublisher<std::vector<CaptureSessionState>> pub_states() const { return states.publisher(); }
    platform::AnyPublisher<CameraPermissionStatus> pub_permissions() const { return permissions.publisher(); }
    platform::AnyPublisher<std::optional<platform::URL>> pub_recordingUrl() const { return recordingUrl.publisher(); }
    platform::AnyPublisher<OvrixState> pub_levelState() const { return levelState.publisher(); }
    platform::AnyPublisher<MotionDetector::Level> pub_levelResult() const { return levelResult.publisher(); }
    platform::AnyPublisher<double> pub_verticalRotation() const { return verticalRotation.publisher(); }
    platform::AnyPublisher<std::optional<MotionDetector::Level>> pub_measuredLevelResult() const {
        return measuredLevelResult.publisher();
    }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_positioningResult() const {
        return positioningResult.publisher();
    }
    platform::AnyPublisher<OvrixState> pub_positioningState() const { return positioningState.publisher(); }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_posingResult() const { return posingResult.publisher(); }
    platform::AnyPublisher<OvrixState> pub_posingState() const { return posingState.publisher(); }
    platform::AnyPublisher<OvrixState> pub_recordingState() const { return recordingState.publisher(); }
    platform::AnyPublisher<int> pub_recordingCountDown() const { return recordingCountDown.publisher(); }
    platform::AnyPublisher<std::optional<CaptureFailure>> pub_failure() const { return failure.publisher(); }

private:
    explicit CaptureSession(CaptureSessionConfiguration configuration);
    void setupListeners();
    void setupForwarders();
    void frameStep(const std::optional<CameraBuffer>& buffer, const std::optional<std::vector<Pose>>& poses);
    std::shared_ptr<OvrixRecording> currentRecording() const;
    void setCurrentRecording(std::shared_ptr<OvrixRecording> recording);
    // On the main queue, as a start ends.
    void startEnded(bool succeeded);

    const std::unique_ptr<Analytics> analytics_;
    std::shared_ptr<CameraSession> cameraSession_;
    std::shared_ptr<LevelManager> levelManager_;
    std::shared_ptr<PositionManager> positionManager_;
    std::shared_ptr<PoseManager> posingManager_;
    std::shared_ptr<RecordingManager> recordingManager_;

    // Written off the main thread by start() and cancel(), read by the frame step on the main thread.
    mutable std::mutex recordingMutex_;
    std::shared_ptr<OvrixRecording> currentRecording_;
    // Main thread only.
    bool isRecording_ = false;
    // Set by cancel() before anything else, cleared by start(): a closed capture does not move on.
    bool closed_ = false;
    // Starts called and not yet ended (any thread); main thread: whether the last start got through
    // to leveling, and whether a continue from idle asked for its step to be started.
    std::atomic<int> startsRunning_{0};
    bool started_ = false;
    bool stepAfterStart_ = false;

    // start() and cancel(), in the order they were called; stop(), which cancel() waits for.
    platform::DispatchQueue controlQueue_;
    platform::DispatchQueue packingQueue_;
    std::mutex stopMutex_;
    std::optional<platform::Task<platform::URL>> runningStop_;

    platform::AnyCancellable levelManagerCancelable_;
    platform::AnyCancellable recordingManagerCancellable_;
    platform::AnyCancellable cameraBufferCancellable_;
    platform::AnyCancellable rawFrameCancellable_;
    platform::AnyCancellable previewFrameCancellable_;
    platform::AnyCancellable analyticsStateCancellable_;
    platform::AnyCancellable cameraPermissionCancelable_;
    platform::AnyCancellable levelStateCancelable_;
    platform::AnyCancellable levelResultCancelable_;
    platform::AnyCancellable verticalRotationCancelable_;
    platform::AnyCancellable measuredLevelResultCancelable_;
    platform::AnyCancellable positionResultCancelable_;
    platform::AnyCancellable positionStateCancelable_;
    platform::AnyCancellable posingResultCancelable_;
    platform::AnyCancellable posingStateCancelable_;
    platform::AnyCancellable recordingStateCancelable_;
    platform::AnyCancellable recordingCountDownCancelable_;
};

}  // namespace ovrix

// The capture's published properties are compiled once, with the capture.
extern template class platform::Published<std::optional<ovrix::CameraBuffer>>;
extern template class platform::Published<std::optional<platform::Bitmap>>;
extern template class platform::Published<ovrix::CaptureSessionState>;
extern template class platform::Published<std::vector<ovrix::CaptureSessionState>>;
extern template class platform::Published<ovrix::CameraPermissionStatus>;
extern template class platform::Published<std::optional<platform::URL>>;
extern template class platform::Published<ovrix::OvrixState>;
extern template class platform::Published<ovrix::MotionDetector::Level>;
extern template class platform::Published<std::optional<ovrix::MotionDetector::Level>>;
extern template class platform::Published<std::optional<ovrix::DetectionFeedback>>;
extern template class platform::Published<std::optional<ovrix::CaptureFailure>>;
