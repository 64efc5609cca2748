/*
 * These tests run a whole capture session on virtual time: a scripted source makes frames, the
 * session passes them through a video and a depth output, and a synchronizer hands each pair to a
 * delegate on a dispatch queue. CameraRig builds and tears down that chain, and RecordingDelegate
 * notes what arrives. Advancing the clock is what makes frames due, so a test must then wait for
 * the session and for the queue, in that order, before it reads the deliveries.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/av/CameraError.hpp"
#include "platform/av/CaptureDataOutputSynchronizer.hpp"
#include "platform/av/CaptureDepthDataOutput.hpp"
#include "platform/av/CaptureDeviceInput.hpp"
#include "platform/av/CaptureSession.hpp"
#include "platform/av/CaptureVideoDataOutput.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "testing/doubles/ScriptedFrameSource.hpp"

using namespace platform::av;

namespace {

// What one delegate call carried. The time stays -1 when there was no video buffer to read it
// from. Presence and the dropped flag are kept apart because a frame may be marked as dropped and
// still carry its data.
struct Delivery {
    std::int64_t timeNanoseconds = -1;
    bool videoPresent = false, videoDropped = false, depthPresent = false, depthDropped = false;
    bool onQueue = false, calibration = false, intrinsics = false;
};

// Reduces each synchronized collection to a Delivery. Calls come on the delegate queue while the
// test reads from its own thread, so the list is guarded by a mutex.
class RecordingDelegate : public CaptureDataOutputSynchronizerDelegate {
public:
    RecordingDelegate(std::shared_ptr<CaptureOutput> video, std::shared_ptr<CaptureOutput> depth,
                      platform::DispatchQueue queue)
        : video_(std::move(video)), depth_(std::move(depth)), queue_(std::move(queue)) {}

    void dataOutputSynchronizer(CaptureDataOutputSynchronizer&, const SynchronizedDataCollection& c) override {
        Delivery d;
        d.onQueue = queue_.isCurrent();
        if (const auto* v = c.sampleBufferData(*video_)) {
            d.videoPresent = v->sampleBuffer != nullptr;
            d.videoDropped = v->sampleBufferWasDropped;
            if (v->sampleBuffer) {
                d.timeNanoseconds = v->sampleBuffer->presentationTimeStamp().value;
                d.intrinsics = v->sampleBuffer->attachment(sampleBufferAttachmentKeyCameraIntrinsicMatrix) != nullptr;
            }
        }
        if (const auto* depth = c.depthData(*depth_)) {
            d.depthPresent = depth->depthData != nullptr;
            d.depthDropped = depth->depthDataWasDropped;
            d.calibration = depth->depthData && depth->depthData->cameraCalibrationData;
        }
        EXPECT_EQ(c.depthData(*video_), nullptr);  // asked as the wrong kind
        std::lock_guard lock(mutex_);
        deliveries_.push_back(d);
    }

    // Returns a copy, so the caller can walk it without the lock while more deliveries arrive.
    std::vector<Delivery> deliveries() {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }

private:
    std::shared_ptr<CaptureOutput> video_, depth_;
    platform::DispatchQueue queue_;
    std::mutex mutex_;
    std::vector<Delivery> deliveries_;
};

// A front depth camera wired as the camera session of the framework wires it.
struct CameraRig {
    // Declared first, so the clock exists before the session and the outputs and is destroyed
    // after them.
    platform::ManualClock clock;
    std::shared_ptr<ScriptedFrameSource> source = std::make_shared<ScriptedFrameSource>();
    std::shared_ptr<CaptureDevice> device;
    std::shared_ptr<CaptureSession> session = CaptureSession::make();
    std::shared_ptr<CaptureVideoDataOutput> video = std::make_shared<CaptureVideoDataOutput>();
    std::shared_ptr<CaptureDepthDataOutput> depth = std::make_shared<CaptureDepthDataOutput>();
    platform::DispatchQueue visionQueue{"Vision Queue", platform::QualityOfService::userInitiated};
    std::shared_ptr<CaptureDataOutputSynchronizer> synchronizer;
    std::shared_ptr<RecordingDelegate> delegate;

    // The description is taken by value, so setting the frame source leaves the caller's copy
    // alone. The source must be set before the device is built from the description. Permission is
    // granted first because a session without it gives no frames.
    explicit CameraRig(CaptureDeviceDescription description = CaptureDeviceDescription::frontDepthCamera(nullptr)) {
        CameraAuthorization::reset();
        CameraAuthorization::setStatus(AuthorizationStatus::authorized);
        description.frameSource = source;
        device = std::make_shared<CaptureDevice>(description);
        CaptureDevice::setAvailableDevices({device});
        session->beginConfiguration();
        session->setSessionPreset(SessionPreset::hd1280x720);
        session->addInput(CaptureDeviceInput::make(device));
        session->addOutput(video);
        session->addOutput(depth);
        session->commitConfiguration();
        // The connection comes from joining the input to the output, so it can be set up only
        // after both were added and committed.
        if (auto c = video->connection(MediaType::video)) {
            c->setVideoOrientation(VideoOrientation::portrait);
            c->setVideoMirrored(true);
            c->setCameraIntrinsicMatrixDeliveryEnabled(true);
        }
        synchronizer = CaptureDataOutputSynchronizer::make({video, depth});
        delegate = std::make_shared<RecordingDelegate>(video, depth, visionQueue);
        synchronizer->setDelegate(delegate, visionQueue);
    }
    // Stops the session before the shared device list and the permission state are reset, so that
    // frames do not run into the cleanup and the next test starts fresh.
    ~CameraRig() {
        session->stopRunning();
        CaptureDevice::setAvailableDevices({});
        CameraAuthorization::reset();
    }

    // One frame interval of virtual time, then everything it caused has reached the delegate.
    void step(int frames = 1) {
        // Goes one interval at a time and waits in each round, so a frame is handled before the
        // next is due and none is discarded as late. The empty block is queued behind the
        // deliveries, so sync returns only after they have run.
        for (int i = 0; i < frames; ++i) {
            clock.advance(1.0 / 30.0);
            session->waitForPendingFrames();
            visionQueue.sync([] {});
        }
    }
};

}  // namespace

TEST(CameraSession, DeliversSynchronizedFramesInOrderOnTheGivenQueueWithDropsReported) {
    CameraRig rig;
    // Faults are keyed by frame number, counted from zero, so the fault on 2 shows up in the third
    // delivery, at index 2.
    rig.source->setFaults(2, {.videoDropped = true});
    rig.source->setFaults(4, {.depthDropped = true});
    rig.source->setFaults(5, {.noCalibration = true, .noIntrinsicMatrix = true});
    rig.session->startRunning();
    rig.step(6);

    const auto deliveries = rig.delegate->deliveries();
    ASSERT_EQ(deliveries.size(), 6u);
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        const auto& d = deliveries[i];
        EXPECT_TRUE(d.onQueue) << i;
        // Holds for frames 2 and 4 as well: a dropped frame is still delivered, with its data and
        // its flag set.
        EXPECT_TRUE(d.videoPresent && d.depthPresent) << i;
        EXPECT_EQ(d.videoDropped, i == 2) << i;
        EXPECT_EQ(d.depthDropped, i == 4) << i;
        EXPECT_EQ(d.calibration, i != 5) << i;
        EXPECT_EQ(d.intrinsics, i != 5) << i;
        if (i > 0) {
            EXPECT_GT(d.timeNanoseconds, deliveries[i - 1].timeNanoseconds);
        }
    }
    // The first frame comes one interval after the start, not at time zero: about 33,333,333 ns,
    // which is 0.0333 s, checked to within a microsecond.
    EXPECT_NEAR(deliveries[0].timeNanoseconds / 1e9, 1.0 / 30.0, 1e-6);

    const auto requests = rig.source->requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[5].frameNumber, 5);
    // The preset is 1280 by 720, but the connection is set to portrait, so the source is asked for
    // 720 by 1280.
    EXPECT_EQ(requests[0].width, 720);
    EXPECT_EQ(requests[0].height, 1280);
    EXPECT_TRUE(requests[0].mirrored);
    EXPECT_TRUE(requests[0].deliversIntrinsicMatrix);
    ASSERT_TRUE(requests[0].depthFormat.has_value());
}

TEST(CameraSession, DiscardsLateFramesWhileTheDelegateIsBusy) {
    CameraRig rig;
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // Holds the delegate's queue until release is set. It captures locals by reference, so the
    // test must release it and drain the queue before returning.
    rig.visionQueue.async([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    });
    rig.session->startRunning();
    // rig.step cannot be used here: its sync on the blocked queue would never return.
    for (int i = 0; i < 4; ++i) {
        rig.clock.advance(1.0 / 30.0);
        rig.session->waitForPendingFrames();
    }
    {
        // The flag changes under the mutex, so the waiting block cannot check it, miss the
        // notification and then sleep for good.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    rig.visionQueue.sync([] {});
    // Of four frames, the first waits in the blocked queue and the other three are discarded as
    // late: 1 + 3 = 4.
    EXPECT_EQ(rig.delegate->deliveries().size(), 1u);
    EXPECT_EQ(rig.synchronizer->lateDiscardCount(), 3u);
    rig.step(1);
    EXPECT_EQ(rig.delegate->deliveries().size(), 2u);
}

TEST(CameraSession, GivesNoFramesWhenStoppedRefusedOrConfiguring) {
    CameraRig rig;
    rig.step(2);
    EXPECT_TRUE(rig.delegate->deliveries().empty());  // not running yet

    rig.session->startRunning();
    rig.session->startRunning();  // a second start changes nothing
    rig.step(1);
    EXPECT_EQ(rig.delegate->deliveries().size(), 1u);

    // Permission is withdrawn while the session runs. The four intervals under denied and
    // restricted must add nothing to the one delivery already made.
    CameraAuthorization::setStatus(AuthorizationStatus::denied);
    rig.step(2);
    CameraAuthorization::setStatus(AuthorizationStatus::restricted);
    rig.step(2);
    EXPECT_EQ(rig.delegate->deliveries().size(), 1u);
    CameraAuthorization::setStatus(AuthorizationStatus::authorized);

    rig.session->beginConfiguration();
    rig.step(1);
    EXPECT_EQ(rig.delegate->deliveries().size(), 1u);
    rig.session->commitConfiguration();
    // Frames resume after the commit without another startRunning, so neither the lost permission
    // nor the open configuration ended the run.
    rig.step(1);
    EXPECT_EQ(rig.delegate->deliveries().size(), 2u);

    rig.session->stopRunning();
    EXPECT_FALSE(rig.session->isRunning());
    rig.step(3);
    EXPECT_EQ(rig.delegate->deliveries().size(), 2u);
}

TEST(CameraSession, ConnectsVideoFirstAndDepthSecondAndKeepsSettings) {
    CameraRig rig;
    // Connections are listed in the order in which the rig added the outputs, video before depth;
    // the index checks below rely on it.
    auto connections = rig.session->connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0]->mediaType(), MediaType::video);
    EXPECT_EQ(connections[1]->mediaType(), MediaType::depthData);
    EXPECT_EQ(rig.depth->connection(MediaType::depthData), connections[1]);
    EXPECT_EQ(rig.video->connection(MediaType::depthData), nullptr);
    EXPECT_TRUE(connections[0]->isVideoMirrored());
    EXPECT_FALSE(connections[1]->isVideoMirroringSupported());

    EXPECT_FALSE(rig.session->canAddInput(CaptureDeviceInput::make(rig.device)));
    EXPECT_THROW(rig.session->addOutput(rig.video), platform::TypedError<CameraError>);

    // Removing and re-adding the depth output keeps the video connection as it was.
    rig.session->removeOutput(rig.depth);
    EXPECT_EQ(rig.session->connections().size(), 1u);
    EXPECT_EQ(rig.depth->connection(MediaType::depthData), nullptr);
    rig.session->addOutput(rig.depth);
    connections = rig.session->connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0]->isVideoMirrored());

    // This is the only input, so both connections must go with it, although the outputs stay in
    // the session.
    rig.session->removeInput(rig.session->inputs().front());
    EXPECT_TRUE(rig.session->connections().empty());
}

TEST(CameraSession, ADeviceWithoutDepthGivesOneConnection) {
    auto description = CaptureDeviceDescription::frontDepthCamera(nullptr);
    // The rig still adds the depth output, but without depth from the device it gets no
    // connection, which leaves the video one.
    description.deliversDepth = false;
    CameraRig rig(description);
    EXPECT_EQ(rig.session->connections().size(), 1u);
}
