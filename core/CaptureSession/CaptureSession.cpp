#include "core/CaptureSession/CaptureSession.hpp"

#include <algorithm>
#include <utility>
#include <iostream>

#include "Analytics/Analytics.hpp"
#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CameraKit/FileManagement/OvrixRecording.hpp"
#include "core/CameraKit/FileManagement/RecordingLeftovers.hpp"
#include "core/CaptureSession/CaptureError.hpp"
#include "core/StateManagers/LevelManager.hpp"
#include "core/StateManagers/PoseManager.hpp"
#include "core/StateManagers/PositionManager.hpp"
#include "core/StateManagers/RecordingManager.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/UUID.hpp"

namespace ovrix {

namespace {

platform::DispatchQueue mainQueue() { return platform::DispatchQueue::main(); }

// What captures of processes that died left in `documents`, removed and said once.
void removeAndSayLeftovers(const platform::URL& documents) {
    const auto removed = RecordingLeftovers::remove(documents);
    if (removed.empty()) return;
    std::string names;
    for (const auto& name : removed) names += (names.empty() ? "" : ", ") + name;
    std::cout << "Removed what interrupted captures left in " << documents.path() << ": " << names << std::endl;
}

}  // namespace

CaptureSession::CaptureSession(CaptureSessionConfiguration configuration)
    : configuration(std::move(configuration)),
      analytics_(std::make_unique<Analytics>()),
      controlQueue_("Capture Control", platform::QualityOfService::userInitiated),
      packingQueue_("Capture Packing", platform::QualityOfService::utility) {}

std::shared_ptr<CaptureSession> CaptureSession::make(CaptureSessionConfiguration configuration) {
    // Every part is made before the session owns any: when one cannot be made (no thread, no memory)
    // the session's destructor never meets a part that is missing.
    auto camera = CameraSession::make(configuration.poseTheme);
    auto level = LevelManager::create(3.0, 3.0);
    auto position = PositionManager::create(
        {camera->pub_positionFeedback(), [camera](VisionDetectionState mode) { camera->visionDetection = mode; }}, 3.0);
    auto posing = PoseManager::create(
        {camera->pub_poseFeedback(), [camera](VisionDetectionState mode) { camera->visionDetection = mode; }}, 3.0);
    auto recording = RecordingManager::create();
    std::shared_ptr<CaptureSession> session(new CaptureSession(std::move(configuration)));
    session->cameraSession_ = std::move(camera);
    session->levelManager_ = std::move(level);
    session->positionManager_ = std::move(position);
    session->posingManager_ = std::move(posing);
    session->recordingManager_ = std::move(recording);
    session->cameraSession_->setIsEnabled(true);
    session->setupListeners();
    session->setupForwarders();
    return session;
}

CaptureSession::~CaptureSession() {
    // A destructor lets nothing out: a step that runs out of memory (queuing the camera's stop,
    // telling a subscriber) is left undone, and the others are still done.
    const auto step = [](const auto& work) noexcept {
        try {
            work();
        } catch (...) {
        }
    };
    // A session whose owning pointer could not be made (no memory for it) goes before make() has
    // put its parts in: any of them may be missing here.
    if (cameraSession_) step([this] { cameraSession_->setIsEnabled(false); });
    analyticsStateCancellable_.cancel();
    cameraPermissionCancelable_.cancel();
    cameraBufferCancellable_.cancel();
    previewFrameCancellable_.cancel();
    rawFrameCancellable_.cancel();
    levelManagerCancelable_.cancel();
    levelStateCancelable_.cancel();
    levelResultCancelable_.cancel();
    verticalRotationCancelable_.cancel();
    measuredLevelResultCancelable_.cancel();
    if (levelManager_) step([this] { levelManager_->stop(); });
    positionResultCancelable_.cancel();
    positionStateCancelable_.cancel();
    if (positionManager_) step([this] { positionManager_->stop(); });
    posingResultCancelable_.cancel();
    posingStateCancelable_.cancel();
    if (posingManager_) step([this] { posingManager_->stop(); });
    recordingManagerCancellable_.cancel();
    recordingStateCancelable_.cancel();
    recordingCountDownCancelable_.cancel();
    if (recordingManager_) step([this] { recordingManager_->stop(); });
    // A close that ran out of memory or threads before it cleaned up: nobody can pack this
    // recording any more, so its folder goes (an archive already made is not in it).
    if (currentRecording_) {
        try {
            currentRecording_->cleanUp();
        } catch (const std::exception& error) {
            step([&error] { std::cout << "The recording could not be removed: " << platform::reasonOf(error) << std::endl; });
        }
    }
}

bool CaptureSession::isSupported() {
    return platform::av::CaptureDevice::defaultDevice(platform::av::CaptureDevice::DeviceType::builtInDepthCamera,
                                                      platform::av::MediaType::video,
                                                      platform::av::CaptureDevice::Position::front) != nullptr;
}

void CaptureSession::setupListeners() {
    const std::weak_ptr<CaptureSession> weak = weak_from_this();
    // No main-queue hop: `state` is only ever assigned on the main thread.
    analyticsStateCancellable_ = pub_state().removeDuplicates().sink([weak](CaptureSessionState value) {
        if (auto self = weak.lock()) {
            self->analytics_->track(AnalyticEvents::captureStatus, {AnalyticProperties::status(std::string(rawValue(value)))});
        }
    });
    previewFrameCancellable_ = cameraSession_->pub_processedFrame()
                                   .compactMap([](const std::optional<platform::Bitmap>& image) { return image; })
                                   .weakAssign(&CaptureSession::previewFrame, weak);
    cameraBufferCancellable_ = cameraSession_->pub_cameraBuffer()
                                   .combineLatest(cameraSession_->pub_poses())
                                   .receive(mainQueue())
                                   .sink([weak](const auto& pair) {
                                       if (auto self = weak.lock()) self->frameStep(pair.first, pair.second);
                                   });
    levelManagerCancelable_ = levelManager_->pub_state().receive(mainQueue()).sink([weak](OvrixState value) {
        auto self = weak.lock();
        if (self && value == OvrixState::finished) self->continueFrom(CaptureSessionState::leveling, false);
    });
    recordingManagerCancellable_ =
        recordingManager_->pub_state().receive(mainQueue()).removeDuplicates().sink([weak](OvrixState value) {
            if (auto self = weak.lock()) self->isRecording_ = value == OvrixState::running;
        });
}

void CaptureSession::setupForwarders() {
    const std::weak_ptr<CaptureSession> weak = weak_from_this();
    const auto main = mainQueue();
    cameraPermissionCancelable_ = cameraSession_->pub_status().removeDuplicates().receive(main).weakAssign(
        &CaptureSession::permissions, weak);
    rawFrameCancellable_ = cameraSession_->pub_rawFrame().weakAssign(&CaptureSession::rawFrame, weak);
    levelStateCancelable_ =
        levelManager_->pub_state().removeDuplicates().receive(main).weakAssign(&CaptureSession::levelState, weak);
    levelResultCancelable_ =
        levelManager_->pub_levelState().removeDuplicates().receive(main).weakAssign(&CaptureSession::levelResult, weak);
    verticalRotationCancelable_ = levelManager_->pub_verticalRotation().removeDuplicates().receive(main).weakAssign(
        &CaptureSession::verticalRotation, weak);
    measuredLevelResultCancelable_ = levelManager_->pub_measuredLevelState().removeDuplicates().receive(main).weakAssign(
        &CaptureSession::measuredLevelResult, weak);
    positionResultCancelable_ =
        positionManager_->pub_positionResult().receive(main).weakAssign(&CaptureSession::positioningResult, weak);
    positionStateCancelable_ = positionManager_->pub_state().receive(main).removeDuplicates().weakAssign(
        &CaptureSession::positioningState, weak);
    posingResultCancelable_ =
        posingManager_->pub_poseResult().receive(main).weakAssign(&CaptureSession::posingResult, weak);
    posingStateCancelable_ =
        posingManager_->pub_state().removeDuplicates().receive(main).weakAssign(&CaptureSession::posingState, weak);
    recordingStateCancelable_ = recordingManager_->pub_state().removeDuplicates().receive(main).weakAssign(
        &CaptureSession::recordingState, weak);
    recordingCountDownCancelable_ = recordingManager_->pub_countDown().removeDuplicates().receive(main).weakAssign(
        &CaptureSession::recordingCountDown, weak);
}

void CaptureSession::frameStep(const std::optional<CameraBuffer>& buffer, const std::optional<std::vector<Pose>>& poses) {
    cameraBuffer = buffer;
    if (!buffer || !isRecording_) return;
    const auto recording = currentRecording();
    if (!recording) return;
    try {
        recording->write(*buffer, poses.value_or(std::vector<Pose>{}));
    } catch (const std::exception&) {
        // That frame is lost and the next pair is written as usual; the writer moved no counter, so
        // frames and pose records stay in step. A disk that stays full fails the packing, which says why.
        std::cout << "Error writing frame to disk" << std::endl;
    }
}

std::shared_ptr<OvrixRecording> CaptureSession::currentRecording() const {
    std::lock_guard lock(recordingMutex_);
    return currentRecording_;
}

void CaptureSession::setCurrentRecording(std::shared_ptr<OvrixRecording> recording) {
    std::lock_guard lock(recordingMutex_);
    currentRecording_ = std::move(recording);
}

platform::Task<void> CaptureSession::removeLeftovers() {
    return platform::runTask(controlQueue_, [] {
        if (const auto documents = OvrixRecording::userDocumentsDirectory()) removeAndSayLeftovers(*documents);
    });
}

platform::Task<void> CaptureSession::start() {
    ++startsRunning_;
    return platform::runTask(controlQueue_, [self = shared_from_this()] {
        mainQueue().async([self] {
            self->state = CaptureSessionState::idle;
            self->states = captureSessionInitialList();
            self->failure = std::nullopt;
            self->closed_ = false;
            self->started_ = false;
        });
        try {
            if (!isSupported()) platform::raise(CaptureError::unsupportedDevice);
            platform::awaitOnMain([] { platform::device::IdleTimer::shared()->setIdleTimerDisabled(true); });
            auto recording = std::make_shared<OvrixRecording>(platform::UUID().uuidString());
            // Again here: a process may have died since the capture was made.
            if (const auto folder = recording->folderURL()) removeAndSayLeftovers(folder->deletingLastPathComponent());
            self->setCurrentRecording(std::move(recording));
        } catch (...) {
            mainQueue().async([self] { self->startEnded(false); });
            throw;
        }
        mainQueue().async([self] {
            self->states.modify([](std::vector<CaptureSessionState>& list) {
                std::erase(list, CaptureSessionState::idle);
            });
            self->recordingUrl = std::nullopt;
            self->state = CaptureSessionState::leveling;
            self->startEnded(true);
        });
    });
}

void CaptureSession::startEnded(bool succeeded) {
    --startsRunning_;
    started_ = succeeded;
    const bool startStepNow = std::exchange(stepAfterStart_, false);
    if (succeeded && startStepNow) startStep();
}

void CaptureSession::continueFrom(CaptureSessionState from, bool shouldStart) {
    if (closed_ || failure.get() || state.get() != from) return;
    // The block does not look at `state` again: the test above and the change are a turn apart. A
    // cancel() in between closes the capture, and the block then leaves it where cancel() puts it.
    mainQueue().async([self = shared_from_this(), from, shouldStart] {
        if (self->closed_ || self->failure.get()) return;
        if (from == CaptureSessionState::idle && !self->started_) {
            // A capture that was never started, or whose start failed, has no recording to fill.
            if (self->startsRunning_.load() > 0 && shouldStart) self->stepAfterStart_ = true;
            return;
        }
        auto list = self->states.get();
        std::erase(list, from);
        self->states = list;
        if (list.empty()) return;
        const CaptureSessionState next = list.front();
        if (next == self->state.get()) {
            // The start made its first step current between the call and now: start it as asked.
            if (from == CaptureSessionState::idle && shouldStart) self->startStep();
            return;
        }
        self->state = next;
        if (shouldStart) self->startStep();
    });
}

bool CaptureSession::startStep() {
    if (closed_ || failure.get()) return false;
    switch (state.get()) {
        case CaptureSessionState::idle:
        case CaptureSessionState::finished:
            return false;
        case CaptureSessionState::leveling:
            levelManager_->start();
            return true;
        case CaptureSessionState::positioning:
            positionManager_->start();
            return true;
        case CaptureSessionState::posing:
            posingManager_->start();
            return true;
        case CaptureSessionState::recording: {
            const auto buffer = cameraSession_->cameraBuffer.get();
            if (!buffer) return false;
            const auto info = buffer->cameraInfo();
            if (!info) return false;
            if (const auto recording = currentRecording()) {
                try {
                    recording->prepare(*info);
                } catch (const std::exception& error) {
                    // The fixed line alone: where and why travel with the published failure.
                    std::cout << "Error Starting recording" << std::endl;
                    failure = CaptureFailure{CaptureSessionState::recording, recording->folderURL(), platform::reasonOf(error)};
                    return false;
                }
            }
            recordingManager_->start();
            return true;
        }
        case CaptureSessionState::processing: {
            // The outcome is dropped; cancel() waits for it through runningStop_.
            (void)stop();
            return true;
        }
    }
    return false;
}

void CaptureSession::checkAndContinue(CaptureSessionState from, bool start) {
    if (state.get() != from) return;
    bool done = false;
    switch (from) {
        case CaptureSessionState::leveling: done = levelManager_->state() == OvrixState::finished; break;
        case CaptureSessionState::positioning: done = positionManager_->state() == OvrixState::finished; break;
        case CaptureSessionState::posing: done = posingManager_->state() == OvrixState::finished; break;
        case CaptureSessionState::recording: done = recordingManager_->state() == OvrixState::finished; break;
        default: break;
    }
    if (done) continueFrom(from, start);
}

platform::Task<platform::URL> CaptureSession::stop() {
    std::lock_guard lock(stopMutex_);
    auto task = platform::runTask(packingQueue_, [self = shared_from_this()] {
        const auto recording = self->currentRecording();
        std::optional<platform::URL> archive;
        try {
            // Inside: a block that cannot be queued for want of memory is a failed packing too.
            mainQueue().async([self] { self->isRecording_ = false; });
            if (!recording) platform::raise(CaptureError::invalidRecording);
            archive = recording->finalize();
        } catch (const std::exception& error) {
            // Published before the task ends, so ahead of anything a waiting cancel() queues.
            CaptureFailure what{CaptureSessionState::processing, recording ? recording->archiveURL() : std::nullopt,
                                platform::reasonOf(error)};
            mainQueue().async([self, what = std::move(what)] { self->failure = what; });
            throw;
        }
        const platform::URL url = *archive;
        // The URL first, then the state, in one main-queue turn.
        mainQueue().async([self, url] {
            self->recordingUrl = url;
            self->state = CaptureSessionState::finished;
        });
        return url;
    });
    runningStop_ = task;
    return task;
}

platform::Task<void> CaptureSession::cancel() {
    return platform::runTask(controlQueue_, [self = shared_from_this()] {
        self->analytics_->track(AnalyticEvents::captureClosed,
                                {AnalyticProperties::status(std::string(rawValue(self->state.get())))});
        platform::awaitOnMain([&] {
            self->closed_ = true;
            platform::device::IdleTimer::shared()->setIdleTimerDisabled(false);
        });
        // A capture being archived is finished first: its folder is never removed while it is
        // packed, and its URL reaches the main queue before the return to idle.
        std::optional<platform::Task<platform::URL>> running;
        {
            std::lock_guard lock(self->stopMutex_);
            running = self->runningStop_;
        }
        if (running) {
            try {
                running->get();
            } catch (...) {
                // stop()'s own failure; the clean-up below removes what is left.
            }
        }
        platform::awaitOnMain([&] {
            self->cameraSession_->setIsEnabled(false);
            self->isRecording_ = false;
        });
        // A removal that ran out (of memory, of descriptors) is tried again before the close ends:
        // a host lets the program end once the capture is gone, which can be before the session's
        // destructor, the last to try, has run. What still fails is left to the next start.
        if (const auto recording = self->currentRecording()) {
            try {
                recording->cleanUp();
            } catch (const std::exception&) {
                recording->cleanUp();
            }
        }
        self->setCurrentRecording(nullptr);
        platform::awaitOnMain([&] {
            self->levelManager_->stop();
            self->positionManager_->stop();
            self->posingManager_->stop();
            self->recordingManager_->stop();
            mainQueue().async([self] { self->state = CaptureSessionState::idle; });
        });
    });
}

}  // namespace ovrix

template class platform::Published<std::optional<ovrix::CameraBuffer>>;
template class platform::Published<std::optional<platform::Bitmap>>;
template class platform::Published<ovrix::CaptureSessionState>;
template class platform::Published<std::vector<ovrix::CaptureSessionState>>;
template class platform::Published<ovrix::CameraPermissionStatus>;
template class platform::Published<std::optional<platform::URL>>;
template class platform::Published<ovrix::OvrixState>;
template class platform::Published<ovrix::MotionDetector::Level>;
template class platform::Published<std::optional<ovrix::MotionDetector::Level>>;
template class platform::Published<std::optional<ovrix::DetectionFeedback>>;
template class platform::Published<std::optional<ovrix::CaptureFailure>>;
