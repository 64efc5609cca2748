/*
 * Runs CameraSession against simulated cameras and a manual clock, and checks what it publishes
 * and how it configures capture. A frame goes from the frame source through the capture session to
 * the vision queue, and its results are published from the main queue; stepFrame drains these
 * stages in that order. Cameras, permission, pose detector and device orientation are shared by
 * the whole process, so they are installed before a session is made and put back afterwards.
 * Starts and stops are queued too, so tests call settle before they look at isRunning or let a
 * running session go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CameraKit/FileManagement/OvrixRecording.hpp"
#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/av/CaptureFrameSource.hpp"
#include "platform/av/IntrinsicMatrix.hpp"
#include "platform/device/DeviceOrientation.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/vision/BodyPoseDetector.hpp"
#include "testing/doubles/ScriptedBodyPoseDetector.hpp"
#include "tests/core/CameraKit/FileManagement/RecordingTestSupport.hpp"

namespace ovrix {
namespace {

using platform::av::AuthorizationStatus;
using platform::av::CameraAuthorization;
using platform::av::CaptureDevice;
using platform::av::CaptureDeviceDescription;

// Numbered frames: each picture is 8 × 8 pixels whose blue channel is the frame number.
class NumberedFrames : public platform::av::CaptureFrameSource {
public:
    // Frame numbers whose depth data comes without calibration.
    std::set<std::int64_t> withoutCalibrationAt;
    // Frame numbers whose sample buffer comes without pixels.
    std::set<std::int64_t> withoutPixelsAt;

    platform::av::CapturedFrame captureFrame(const platform::av::FrameRequest& request) override {
        using namespace platform::av;
        std::map<std::string, SampleBufferAttachment, std::less<>> attachments;
        // Attached only on request, so a session that doesn't switch on matrix delivery gets
        // frames without a camera description.
        if (request.deliversIntrinsicMatrix) {
            attachments.emplace(sampleBufferAttachmentKeyCameraIntrinsicMatrix,
                                IntrinsicMatrix::pinhole(1000, 1002, 360, 640).attachmentBytes());
        }
        std::optional<PixelBuffer> pixels;
        if (!withoutPixelsAt.count(request.frameNumber)) {
            pixels = PixelBuffer(platform::Bitmap::filled(
                8, 8, platform::Color::rgb8(0, 0, static_cast<int>(request.frameNumber % 256))));
        }
        CapturedFrame frame;
        frame.video = std::make_shared<SampleBuffer>(request.presentationTimeStamp, std::move(pixels),
                                                     std::move(attachments));
        auto depth = std::make_shared<DepthData>();
        depth->depthDataMap = {2, 2, {1, 1, 1, 1}};
        if (!withoutCalibrationAt.count(request.frameNumber)) {
            auto calibration = std::make_shared<CameraCalibrationData>();
            calibration->intrinsicMatrixReferenceDimensions = {4000, 3000};
            calibration->lensDistortionCenter = {2000, 1500};
            depth->cameraCalibrationData = calibration;
        }
        // Depth data is present in every frame; only the calibration inside it can be missing.
        frame.depth = depth;
        return frame;
    }
};

// Every part of the theme is left empty; the tests look at the overlay's width, not at its
// colours.
PoseTheme defaultTheme() {
    return PoseTheme(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// Works only for NumberedFrames pictures and for numbers below 256.
int frameNumberOf(const platform::Bitmap& picture) { return picture.pixel(0, 0).blue; }

// The simulated front depth camera on the manual clock, with a pose detector that finds nobody.
struct CameraRig {
    platform::ManualClock clock;
    std::shared_ptr<NumberedFrames> frames = std::make_shared<NumberedFrames>();
    std::shared_ptr<platform::vision::ScriptedBodyPoseDetector> detector =
        std::make_shared<platform::vision::ScriptedBodyPoseDetector>();

    // Installs the process-wide state, so a rig must exist before CameraSession::make reads it.
    // Declaring the rig first also means that the session is destroyed before the rig takes the
    // cameras away.
    explicit CameraRig(AuthorizationStatus permission = AuthorizationStatus::authorized, bool withBackCamera = false) {
        CameraAuthorization::reset();
        CameraAuthorization::setStatus(permission);
        std::vector<std::shared_ptr<CaptureDevice>> devices{
            std::make_shared<CaptureDevice>(CaptureDeviceDescription::frontDepthCamera(frames))};
        if (withBackCamera) {
            // The back camera copies the front one's description and shares its frame source; only
            // the position differs.
            auto back = CaptureDeviceDescription::frontDepthCamera(frames);
            back.position = CaptureDevice::Position::back;
            devices.push_back(std::make_shared<CaptureDevice>(back));
        }
        CaptureDevice::setAvailableDevices(devices);
        platform::vision::BodyPoseDetector::install(detector);
    }
    // Puts the shared state back, so the next test doesn't inherit this one's cameras, permission
    // or detector.
    ~CameraRig() {
        CaptureDevice::setAvailableDevices({});
        CameraAuthorization::reset();
        platform::vision::BodyPoseDetector::install(nullptr);
    }

    // Starts and stops queued so far have run.
    static void settle(const CameraSession& session) { session.videoCaptureQueue().sync([] {}); }

    // Scripts one empty detection per frame before the frame is taken. An empty result means that
    // the detector ran and found nobody, which is published as a list of size 0 and not as missing
    // poses.
    void step(const CameraSession& session, int count = 1) {
        for (int i = 0; i < count; ++i) {
            detector->pushResults(std::vector<platform::vision::HumanBodyPoseObservation>{});
            stepFrame(clock, session);
        }
    }

    // One frame interval: the frame is taken, delivered on the vision queue, and every main-queue
    // block it caused has run.
    static void stepFrame(platform::ManualClock& clock, const CameraSession& session) {
        // A start that is still queued has to run before time moves on, or the clock would pass a
        // session that isn't running yet.
        settle(session);
        clock.advance(1.0 / 30.0);
        // The order follows the frame: first its delivery, then the vision queue, last the main
        // queue. Draining the main queue any earlier could miss blocks that the vision queue has
        // yet to post.
        session.captureSession()->waitForPendingFrames();
        // The empty block waits behind the frame work already queued, so returning from sync means
        // that work is done.
        session.visionQueue().sync([] {});
        clock.runUntilIdle();
    }
};

// Fixes the order in which one frame's results are published. The recording test further down
// depends on the same pairing of buffer and poses.
TEST(CameraSessionPipeline, EachFrameReachesBufferThenRawFrameThenPosesAndOverlay) {
    CameraRig rig;
    auto session = CameraSession::make(defaultTheme());
    std::vector<std::string> events;
    std::vector<std::pair<int, bool>> recordingPairs;  // (buffer's frame, poses present)
    auto bufferSink = session->pub_cameraBuffer().sink([&](const std::optional<CameraBuffer>& buffer) {
        if (buffer) events.push_back("buffer " + std::to_string(frameNumberOf(buffer->frame())));
    });
    auto rawSink = session->pub_rawFrame().sink([&](const std::optional<platform::Bitmap>& frame) {
        if (frame) events.push_back("raw " + std::to_string(frameNumberOf(*frame)));
    });
    auto posesSink = session->pub_poses().sink([&](const auto& poses) {
        events.push_back(poses ? "poses " + std::to_string(poses->size()) : std::string("no poses"));
    });
    auto overlaySink = session->pub_processedFrame().sink([&](const std::optional<platform::Bitmap>& overlay) {
        if (overlay) events.push_back("overlay " + std::to_string(overlay->pixelWidth()));
    });
    // combineLatest fires when either side changes, so each frame yields two pairs: one for its
    // buffer and one for its poses.
    auto combined = session->pub_cameraBuffer()
                        .combineLatest(session->pub_poses())
                        .sink([&](const auto& pair) {
                            if (pair.first) recordingPairs.emplace_back(frameNumberOf(pair.first->frame()), pair.second.has_value());
                        });
    // Drops whatever the sinks reported on subscribing. recordingPairs needs no clearing, because
    // pairs without a buffer are never added.
    events.clear();
    rig.step(*session, 3);

    // Frame 0 has no completed request yet; frame 1 sees the request made for frame 0.
    const std::vector<std::string> expected{
        "buffer 0", "raw 0", "no poses", "overlay 8",  //
        "buffer 1", "raw 1", "poses 0",  "overlay 8",  //
        "buffer 2", "raw 2", "poses 0",  "overlay 8",
    };
    EXPECT_EQ(events, expected);
    // The recording's pairing sees each new buffer first with the previous frame's poses.
    const std::vector<std::pair<int, bool>> pairs{{0, false}, {0, false}, {1, false}, {1, true}, {2, true}, {2, true}};
    EXPECT_EQ(recordingPairs, pairs);
    EXPECT_EQ(session->status.get(), CameraPermissionStatus::authorized);
    ASSERT_TRUE(session->cameraBuffer.get());
    EXPECT_TRUE(session->cameraBuffer.get()->cameraInfo()) << "the intrinsic matrix comes with every frame";
    session->setIsEnabled(false);
    CameraRig::settle(*session);
}

// A frame lacking calibration or pixels must publish no buffer, and must not stop the frames after
// it.
TEST(CameraSessionPipeline, IncompleteFramesAreSkipped) {
    CameraRig rig;
    // Of frames 0 to 3, number 1 loses its calibration and number 2 its pixels, which leaves 0 and
    // 3.
    rig.frames->withoutCalibrationAt = {1};
    rig.frames->withoutPixelsAt = {2};
    auto session = CameraSession::make(defaultTheme());
    std::vector<int> buffers;
    auto sink = session->pub_cameraBuffer().sink([&](const std::optional<CameraBuffer>& buffer) {
        if (buffer) buffers.push_back(frameNumberOf(buffer->frame()));
    });
    ::testing::internal::CaptureStdout();
    rig.step(*session, 4);
    const auto printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(buffers, (std::vector<int>{0, 3}));
    // Each of the three subscriptions converts the frame by itself and says so.
    std::size_t lines = 0;
    // The search resumes one character past the last match, so every occurrence is counted once.
    for (auto at = printed.find("The frame doesn't have an underlying image buffer.\n"); at != std::string::npos;
         at = printed.find("The frame doesn't have an underlying image buffer.\n", at + 1)) {
        ++lines;
    }
    // All three come from frame 2. Frame 1 has pixels and is dropped without this message.
    EXPECT_EQ(lines, 3u);
    session->setIsEnabled(false);
    CameraRig::settle(*session);
}

// Releases a session while its results still wait on the main queue. Those blocks must cope with
// the session being gone and must not keep it alive.
TEST(CameraSessionPipeline, FramesWaitingForAReleasedSessionChangeNothing) {
    CameraRig rig;
    auto session = CameraSession::make(defaultTheme());
    rig.step(*session);
    // One frame is taken by hand from here on, as in step and stepFrame but without the final
    // runUntilIdle, so its main-queue blocks stay waiting.
    rig.detector->pushResults(std::vector<platform::vision::HumanBodyPoseObservation>{});
    rig.clock.advance(1.0 / 30.0);
    session->captureSession()->waitForPendingFrames();
    session->visionQueue().sync([] {});
    std::weak_ptr<CameraSession> weak = session;
    session->setIsEnabled(false);
    CameraRig::settle(*session);
    // Gives up the test's only strong reference; the weak one remains for the check below.
    session.reset();
    // Runs the waiting blocks, now that the test no longer holds the session.
    rig.clock.runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

// For a permission that is already settled, checks the published status, the on/off switch and the
// capture session together.
TEST(CameraSessionSetUp, PermissionDecidesTheSwitch) {
    const struct {
        AuthorizationStatus platform;
        CameraPermissionStatus status;
        bool enabled;
    } cases[] = {
        {AuthorizationStatus::authorized, CameraPermissionStatus::authorized, true},
        {AuthorizationStatus::denied, CameraPermissionStatus::denied, false},
        {AuthorizationStatus::restricted, CameraPermissionStatus::restricted, false},
        {static_cast<AuthorizationStatus>(7), CameraPermissionStatus::notDetermined, false},
    };
    for (const auto& c : cases) {
        CameraRig rig(c.platform);
        auto session = CameraSession::make(defaultTheme());
        // Both the queued start and a possible stop must have run before isRunning means anything.
        CameraRig::settle(*session);
        EXPECT_EQ(session->status.get(), c.status);
        EXPECT_EQ(session->isEnabled(), c.enabled);
        // The configuration queued a start; the permission check a stop when refused.
        EXPECT_EQ(session->captureSession()->isRunning(), c.enabled);
        // Time passes for refused sessions as well, to show that no buffer appears even when
        // frames are due.
        rig.step(*session, 2);
        EXPECT_EQ(session->cameraBuffer.get().has_value(), c.enabled) << "no frame while refused";
        session->setIsEnabled(false);
        CameraRig::settle(*session);
    }
}

// Goes through the permission prompt once with consent and once with refusal, each time with a
// fresh rig and session.
TEST(CameraSessionSetUp, AccessIsAskedForWhenNotDetermined) {
    for (const bool grants : {true, false}) {
        CameraRig rig(AuthorizationStatus::notDetermined);
        CameraAuthorization::setAnswerToRequest(grants);
        auto session = CameraSession::make(defaultTheme());
        // The person answers on a thread of the platform's; the answer lands on the main queue, as
        // every other published change of the camera, so a reader there sees it whole.
        std::atomic<bool> answered{false};
        std::atomic<bool> offMain{false};
        auto sink = session->pub_status().sink([&](CameraPermissionStatus status) {
            // The status held before the answer isn't an answer, so the loop below must not end on
            // it.
            if (status == CameraPermissionStatus::notDetermined) return;
            // Once set it stays set, so one delivery off the main thread is enough to fail the
            // test.
            offMain = offMain || !platform::isMainThread();
            answered = true;
        });
        // The answer comes from another thread at an unknown moment. The loop keeps running the
        // main queue so that the answer can be delivered, and yields so that the other thread gets
        // its turn.
        while (!answered) {
            rig.clock.runUntilIdle();
            std::this_thread::yield();
        }
        EXPECT_FALSE(offMain);
        EXPECT_EQ(session->status.get(), grants ? CameraPermissionStatus::authorized : CameraPermissionStatus::denied);
        // The answer may have queued a start or a stop; let it run before checking the switch and
        // isRunning.
        CameraRig::settle(*session);
        EXPECT_EQ(CameraAuthorization::promptCount(), 1);
        // Checked again after settling, so that nothing queued in the meantime may change the
        // status.
        EXPECT_EQ(session->status.get(), grants ? CameraPermissionStatus::authorized : CameraPermissionStatus::denied);
        EXPECT_EQ(session->isEnabled(), grants);
        EXPECT_EQ(session->captureSession()->isRunning(), grants);
        session->setIsEnabled(false);
        CameraRig::settle(*session);
    }
}

// Permission is left undetermined on purpose: a normal session would ask here, so a prompt count
// of 0 shows that the preview skips the question as well as the configuration.
TEST(CameraSessionSetUp, DesignTimePreviewConfiguresNothing) {
    CameraRig rig(AuthorizationStatus::notDetermined);
    ::setenv("OVRIX_DESIGN_TIME_PREVIEW", "1", 1);
    // The variable is set only while the session is made and removed straight after, so later
    // tests get a fully configured session.
    auto session = CameraSession::make(defaultTheme());
    ::unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
    CameraRig::settle(*session);
    EXPECT_FALSE(session->isEnabled());
    EXPECT_TRUE(session->captureSession()->inputs().empty());
    EXPECT_FALSE(session->captureSession()->isRunning());
    EXPECT_EQ(session->status.get(), CameraPermissionStatus::notDetermined);
    EXPECT_EQ(CameraAuthorization::promptCount(), 0);
}

// Checks the connection settings that the frames depend on: upright, mirrored for the front
// camera, and with the intrinsic matrix delivered.
TEST(CameraSessionSetUp, TheVideoConnectionIsConfigured) {
    CameraRig rig;
    auto session = CameraSession::make(defaultTheme());
    CameraRig::settle(*session);
    const auto capture = session->captureSession();
    EXPECT_EQ(capture->sessionPreset(), platform::av::SessionPreset::hd1280x720);
    ASSERT_EQ(capture->connections().size(), 2u);
    // The video connection comes first of the two; other tests also reach it through front().
    const auto video = capture->connections().front();
    EXPECT_EQ(video->mediaType(), platform::av::MediaType::video);
    EXPECT_EQ(video->videoOrientation(), platform::av::VideoOrientation::portrait);
    EXPECT_TRUE(video->isVideoMirrored());
    EXPECT_EQ(video->preferredVideoStabilizationMode(), platform::av::VideoStabilizationMode::off);
    EXPECT_TRUE(video->isCameraIntrinsicMatrixDeliveryEnabled());
    EXPECT_TRUE(capture->connections()[1]->isEnabled());
    EXPECT_TRUE(capture->isRunning());
    session->setIsEnabled(false);
    // Switching off only queues the stop, so isRunning is read after the queue has caught up.
    CameraRig::settle(*session);
    EXPECT_FALSE(capture->isRunning());
}

// The rig has no back camera here. The session takes on the requested position but has to keep its
// working pipeline.
TEST(CameraSessionSetUp, SwitchingToAMissingBackCameraKeepsTheFrontRunning) {
    CameraRig rig;
    auto session = CameraSession::make(defaultTheme());
    rig.step(*session);
    // Kept to show that the inputs after the switch are the very same ones.
    const auto inputs = session->captureSession()->inputs();
    const auto before = session->cameraBuffer.get();
    ASSERT_TRUE(before);
    session->toggleCameraSelection();
    // The position and the flip follow the request although no such camera exists; the inputs and
    // the mirroring checked below remain those of the front camera.
    EXPECT_EQ(session->cameraPosition(), CaptureDevice::Position::back);
    EXPECT_FALSE(session->horizontalFlip());
    EXPECT_EQ(session->captureSession()->inputs(), inputs);
    rig.step(*session);
    ASSERT_TRUE(session->cameraBuffer.get());
    EXPECT_FALSE(*session->cameraBuffer.get() == *before) << "frames still flow through the previous pipeline";
    EXPECT_TRUE(session->captureSession()->connections().front()->isVideoMirrored());
    session->setIsEnabled(false);
    CameraRig::settle(*session);
}

// With both cameras present, a change of position must replace the inputs and outputs, not just
// adjust the old connection.
TEST(CameraSessionSetUp, SwitchingCamerasRebuildsThePipeline) {
    CameraRig rig(AuthorizationStatus::authorized, true);
    auto session = CameraSession::make(defaultTheme());
    // Compared with the output after the switch: a different one proves that the pipeline was
    // rebuilt.
    const auto firstOutput = session->captureSession()->outputs().front();
    session->toggleCameraSelection();
    const auto capture = session->captureSession();
    // Read without settling, because the new configuration is expected to be in place when the
    // toggle returns.
    EXPECT_EQ(capture->inputs().front()->device()->position(), CaptureDevice::Position::back);
    EXPECT_FALSE(capture->connections().front()->isVideoMirrored());
    EXPECT_NE(capture->outputs().front(), firstOutput);
    rig.step(*session);
    EXPECT_TRUE(session->cameraBuffer.get());
    // The same position again still rebuilds everything.
    const auto secondOutput = capture->outputs().front();
    // The position is already back, so only the rebuild itself can make the output differ.
    session->setCameraPosition(CaptureDevice::Position::back);
    EXPECT_NE(capture->outputs().front(), secondOutput);
    session->toggleCameraSelection();
    EXPECT_EQ(capture->inputs().front()->device()->position(), CaptureDevice::Position::front);
    EXPECT_TRUE(capture->connections().front()->isVideoMirrored());
    session->setIsEnabled(false);
    CameraRig::settle(*session);
}

// While the session is off, a new position is remembered but not applied. Switching on alone
// doesn't apply it either; that takes another call that rebuilds.
TEST(CameraSessionSetUp, ARebuildWhileSwitchedOffWaitsForTheNextRebuild) {
    CameraRig rig(AuthorizationStatus::authorized, true);
    auto session = CameraSession::make(defaultTheme());
    const auto capture = session->captureSession();
    session->setIsEnabled(false);
    session->setIsEnabled(false);  // a second stop finds nothing to stop
    session->setCameraPosition(CaptureDevice::Position::back);
    CameraRig::settle(*session);
    EXPECT_FALSE(capture->isRunning());
    // The back camera was requested, yet the front one is still connected.
    EXPECT_EQ(capture->inputs().front()->device()->position(), CaptureDevice::Position::front);

    // Switching on starts the old configuration; the next rebuild applies the new position.
    session->setIsEnabled(true);
    // A second start must be as harmless as the second stop above.
    session->setIsEnabled(true);
    CameraRig::settle(*session);
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(capture->inputs().front()->device()->position(), CaptureDevice::Position::front);
    // Portrait is what the session already uses, so this call matters only for the rebuild it
    // causes, which picks up the waiting back position.
    session->setOrientation(platform::av::VideoOrientation::portrait);
    CameraRig::settle(*session);
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(capture->inputs().front()->device()->position(), CaptureDevice::Position::back);
    session->setIsEnabled(false);
    CameraRig::settle(*session);
}

// Goes the whole way from a simulated scene through the session into a recording, then reads the
// finished archive back.
TEST(CameraSessionSimulated, TheSimulatedPhoneCaptureBecomesAnArchive) {
    platform::ManualClock clock;
    platform::sim::Scene scene;
    scene.name = "standing";
    scene.people.push_back(platform::sim::ScenePerson::standing({}));
    // Takes the place of CameraRig here and has to exist before the session is made.
    platform::sim::SimulatedWorld phone(scene);
    auto session = CameraSession::make(defaultTheme());
    // One frame is needed up front, because prepare takes the camera description of a captured
    // buffer.
    CameraRig::stepFrame(clock, *session);
    ASSERT_TRUE(session->cameraBuffer.get());
    const auto info = session->cameraBuffer.get()->cameraInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cameras[0].size.width, 720);
    EXPECT_EQ(info->cameras[0].size.height, 1280);

    // Written as the capture session writes: every update of the buffer-and-poses pair.
    testing::TemporaryDocuments documents;
    OvrixRecording recording("5A1D0C3E-0000-4000-8000-00000000CAFE", documents.url());
    recording.prepare(*info);
    // Buffer and poses change separately, so write is called more than once for a frame. Poses
    // that aren't known yet are written as an empty list.
    auto writer = session->pub_cameraBuffer()
                      .combineLatest(session->pub_poses())
                      .sink([&](const auto& pair) {
                          if (pair.first) recording.write(*pair.first, pair.second.value_or(std::vector<Pose>{}));
                      });
    for (int i = 0; i < 8; ++i) CameraRig::stepFrame(clock, *session);
    // Cancelled before finalize, so no late update can write into a recording that is being
    // closed.
    writer.cancel();
    session->setIsEnabled(false);
    CameraRig::settle(*session);

    ASSERT_TRUE(session->poses.get());
    EXPECT_EQ(session->poses.get()->size(), 1u) << "the scene's person is found";
    const auto url = recording.finalize();
    const auto listing = testing::listArchive(url.path());
    // Everything before the first frame entry must be exactly this line, so camera.json comes
    // first and has the size of the encoded description.
    EXPECT_EQ(listing.substr(0, listing.find("frame_")), "camera.json 0 " + std::to_string(info->encoded().size()) + "\n");
    EXPECT_NE(listing.find("frame_000004.jpeg 0 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("pose_metadata.json 0 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("\nok\n"), std::string::npos) << listing;
    // unzip -p prints the entry to standard output, and the quotes keep a path with spaces in one
    // piece.
    const auto records = decodePoseMetadata(testing::run("unzip -p '" + url.path() + "' pose_metadata.json"));
    // A lower bound is enough, and it must stop the test if missed, since records[0] and back()
    // need entries.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].filename, "frame_000001.jpeg");
    // The last record is checked because poses trail the frames by one request; by then the person
    // has been found.
    EXPECT_EQ(records.back().poses.size(), 1u);
}

// Valid raw values run from 0 to 3 in the order listed below, so 2 is denied, while 4 and -1 lie
// just outside and give nothing.
TEST(CameraSessionSetUp, PermissionStatusRawValues) {
    EXPECT_EQ(cameraPermissionStatusFromRawValue(2), CameraPermissionStatus::denied);
    EXPECT_EQ(cameraPermissionStatusFromRawValue(4), std::nullopt);
    EXPECT_EQ(cameraPermissionStatusFromRawValue(-1), std::nullopt);
    EXPECT_EQ(allCameraPermissionStatuses,
              (std::array{CameraPermissionStatus::notDetermined, CameraPermissionStatus::restricted,
                          CameraPermissionStatus::denied, CameraPermissionStatus::authorized}));
}


TEST(CameraSessionSetUp, DeviceOrientationSetsTheVideoOrientation) {
    using platform::av::VideoOrientation;
    using platform::device::DeviceOrientation;
    // Left and right swap, because device and video orientation name landscape from opposite
    // sides. Lying flat or unknown counts as portrait.
    const std::pair<DeviceOrientation, VideoOrientation> cases[] = {
        {DeviceOrientation::landscapeLeft, VideoOrientation::landscapeRight},
        {DeviceOrientation::landscapeRight, VideoOrientation::landscapeLeft},
        {DeviceOrientation::portraitUpsideDown, VideoOrientation::portraitUpsideDown},
        {DeviceOrientation::faceUp, VideoOrientation::portrait},
        {DeviceOrientation::faceDown, VideoOrientation::portrait},
        {DeviceOrientation::unknown, VideoOrientation::portrait},
        {DeviceOrientation::portrait, VideoOrientation::portrait},
    };
    CameraRig rig;
    auto session = CameraSession::make(defaultTheme());
    // One session goes through all the cases in turn. Since faceUp follows portraitUpsideDown, it
    // shows that the orientation returns to portrait and doesn't keep its last value.
    for (const auto& [device, video] : cases) {
        platform::device::setCurrentDeviceOrientation(device);
        session->updateDeviceOrientation();
        EXPECT_EQ(session->orientation(), video);
        // The connection is fetched anew each time, as a rebuild may have replaced it.
        EXPECT_EQ(session->captureSession()->connections().front()->videoOrientation(), video);
    }
    // The rig's destructor doesn't reset the device orientation, so it is put back here for later
    // tests.
    platform::device::setCurrentDeviceOrientation(DeviceOrientation::portrait);
    session->setIsEnabled(false);
    CameraRig::settle(*session);
}

}  // namespace
}  // namespace ovrix
