/*
 * Builds scenes in code, plays them on a simulated phone and checks what a program gets from it
 * through the camera, body pose, motion, volume, speech and window interfaces. A SimulatedWorld
 * supplies the devices while it lives, and its scene plays by the ManualClock, which is declared
 * before it wherever a test uses both. Camera is made after the world, because its constructor
 * looks the device up; its frames reach LatestFrame on a queue, and tests read them under that
 * object's mutex. Results delivered on a queue are waited for with an empty sync before they are
 * checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include "platform/av/CaptureDataOutputSynchronizer.hpp"
#include "platform/av/CaptureDepthDataOutput.hpp"
#include "platform/av/CaptureSession.hpp"
#include "platform/av/CaptureVideoDataOutput.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SpeechSynthesizer.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/motion/MotionManager.hpp"
#include "platform/sim/SceneFileError.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Window.hpp"
#include "platform/vision/ImageRequestHandler.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

using namespace platform::sim;
namespace av = platform::av;

namespace {

Scene standingScene(PersonState person = {}) {
    Scene scene;
    scene.name = "test";
    scene.people.push_back(ScenePerson::standing(person));
    return scene;
}

// Keeps the latest synchronized frame.
class LatestFrame : public av::CaptureDataOutputSynchronizerDelegate {
public:
    // The outputs are kept because they are the keys by which each callback looks up its own part
    // of the synchronized collection.
    LatestFrame(std::shared_ptr<av::CaptureOutput> video, std::shared_ptr<av::CaptureOutput> depth)
        : video_(std::move(video)), depth_(std::move(depth)) {}
    void dataOutputSynchronizer(av::CaptureDataOutputSynchronizer&, const av::SynchronizedDataCollection& c) override {
        std::lock_guard lock(mutex);
        // Counts callbacks, not complete frames: a callback that lacks video or depth still counts
        // and leaves the earlier sample or depth in place.
        ++count;
        if (const auto* v = c.sampleBufferData(*video_)) sample = v->sampleBuffer;
        if (const auto* d = c.depthData(*depth_)) depth = d->depthData;
    }
    // Guards the three fields below, which the delegate's queue writes and the test's thread
    // reads.
    std::mutex mutex;
    int count = 0;
    std::shared_ptr<const av::SampleBuffer> sample;
    std::shared_ptr<const av::DepthData> depth;

private:
    std::shared_ptr<av::CaptureOutput> video_, depth_;
};

// The camera wired as the framework wires it, on the simulated device's camera.
struct Camera {
    std::shared_ptr<av::CaptureSession> session = av::CaptureSession::make();
    std::shared_ptr<av::CaptureVideoDataOutput> video = std::make_shared<av::CaptureVideoDataOutput>();
    std::shared_ptr<av::CaptureDepthDataOutput> depth = std::make_shared<av::CaptureDepthDataOutput>();
    platform::DispatchQueue queue{"Vision Queue"};
    std::shared_ptr<av::CaptureDataOutputSynchronizer> synchronizer;
    // Built from video and depth, so it has to stay declared after them: members are initialized
    // in the order of declaration.
    std::shared_ptr<LatestFrame> latest = std::make_shared<LatestFrame>(video, depth);

    Camera() {
        const auto device = av::CaptureDevice::defaultDevice(av::CaptureDevice::DeviceType::builtInDepthCamera,
                                                             av::MediaType::video, av::CaptureDevice::Position::front);
        // Without a depth camera the session stays empty and is never started, and synchronizer
        // stays null; the destructor's stopRunning still runs on that session.
        if (!device) return;
        device->lockForConfiguration();
        const auto formats = device->activeFormat().supportedDepthDataFormats;
        // This choice is what the first test sees as a float32 map of 180 by 320: the 320 wide map
        // is turned upright along with the video.
        device->setActiveDepthDataFormat(formats[3]);  // float32, 320 wide
        device->unlockForConfiguration();
        session->setSessionPreset(av::SessionPreset::hd1280x720);
        session->addInput(av::CaptureDeviceInput::make(device));
        session->addOutput(video);
        session->addOutput(depth);
        // The connection is asked for only after the output has joined the session, since it is
        // the session that links the output to the camera's input.
        const auto connection = video->connection(av::MediaType::video);
        // Portrait turns the 1280x720 preset into frames 720 wide and 1280 high.
        connection->setVideoOrientation(av::VideoOrientation::portrait);
        connection->setVideoMirrored(true);
        // Asks for the intrinsic matrix to travel with each sample buffer; the first test reads it
        // there as an attachment.
        connection->setCameraIntrinsicMatrixDeliveryEnabled(true);
        synchronizer = av::CaptureDataOutputSynchronizer::make({video, depth});
        // The delegate is in place before startRunning, so the very first frame is counted; the
        // first test expects a count of exactly 1 after one step.
        synchronizer->setDelegate(latest, queue);
        session->startRunning();
    }
    // The destructor's body runs before any member is destroyed, so the session stops while the
    // queue and the delegate's target still exist.
    ~Camera() { session->stopRunning(); }

    // Plays one frame at 30 per second. The order matters: the clock makes the frame due, the
    // session finishes producing it, and the empty block then returns only after the delegate's
    // callback queued before it has run. Checked any earlier, the latest frame could still be the
    // previous one.
    void step(platform::ManualClock& clock) {
        clock.advance(1.0 / 30.0);
        session->waitForPendingFrames();
        queue.sync([] {});
    }
};

// Someone who stands still until told "Turn now", then turns once around from 0.5 s to 10.5 s after.
Scene turningWhenTold() {
    Scene scene = standingScene();
    // The times of the cued keyframes count from the moment the cue is noticed, not from the start
    // of the scene. The first keyframe holds, so the person does not drift towards the next one
    // while waiting. Once cued, 360° in 10 s makes 36° a second: 5.5 s after the cue the turn is
    // (5.5 - 0.5) * 36 = 180°.
    scene.people[0].track = Track<ScenePerson::Pose>({{0, {PersonState{}, true}, Interpolation::hold},
                                                      {0.5, {PersonState{.turn = 0}, true}, Interpolation::linear, "Turn now"},
                                                      {10.5, {PersonState{.turn = 360}, true}, Interpolation::linear, "Turn now"}});
    return scene;
}

// Copies the four bytes instead of casting the pointer, because a byte vector promises no float at
// that address. The caller must make sure that offset + 4 does not pass the end.
float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    float v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

}  // namespace

TEST(SimulatedWorld, TheCameraDeliversAPortraitFrameWithAttachmentsDepthAndCalibration) {
    platform::ManualClock clock;
    SimulatedWorld device(standingScene());
    Camera camera;
    camera.step(clock);
    // Declared after camera, so the lock is released before the camera's destructor stops the
    // session.
    std::lock_guard lock(camera.latest->mutex);
    ASSERT_EQ(camera.latest->count, 1);
    const auto& sample = *camera.latest->sample;
    ASSERT_TRUE(sample.imageBuffer().has_value());
    EXPECT_EQ(sample.imageBuffer()->width(), 720);
    EXPECT_EQ(sample.imageBuffer()->height(), 1280);
    EXPECT_EQ(sample.imageBuffer()->pixelFormatType(), av::pixelFormatType32BGRA);

    const auto* matrix = std::get_if<std::vector<std::uint8_t>>(
        sample.attachment(av::sampleBufferAttachmentKeyCameraIntrinsicMatrix));
    ASSERT_NE(matrix, nullptr);
    // A 3x3 float matrix stored by columns, each padded to four floats: 3 * 16 = 48 bytes. Column
    // c, row r is at byte 16c + 4r, so 0 and 20 are the focal lengths, and 32 and 36 the principal
    // point, here the middle of a 720x1280 frame.
    ASSERT_EQ(matrix->size(), 48u);
    EXPECT_EQ(floatAt(*matrix, 0), 1100);
    EXPECT_EQ(floatAt(*matrix, 20), 1100);
    EXPECT_EQ(floatAt(*matrix, 32), 360);
    EXPECT_EQ(floatAt(*matrix, 36), 640);
    const auto* exif = std::get_if<platform::ExifDictionary>(sample.attachment(av::imagePropertyExifDictionary));
    ASSERT_NE(exif, nullptr);
    EXPECT_EQ(std::get<double>(exif->at(platform::ExifKey::exposureTime)), 1.0 / 60);
    // The ISO speed is a list in EXIF even when there is a single value.
    EXPECT_EQ(std::get<std::vector<double>>(exif->at(platform::ExifKey::isoSpeedRatings)).size(), 1u);

    const auto& depth = *camera.latest->depth;
    EXPECT_EQ(depth.depthDataType, av::pixelFormatTypeDepthFloat32);
    EXPECT_EQ(depth.depthDataMap.width, 180);
    EXPECT_EQ(depth.depthDataMap.height, 320);
    // The person stands 2.5 m away in the middle; the room behind is farther.
    EXPECT_NEAR(depth.depthDataMap.at(90, 170), 2.5, 0.15);
    // A point near the left edge, clear of the person, so the depth there is the room's.
    EXPECT_GT(depth.depthDataMap.at(5, 40), 4.0);

    const auto& calibration = *depth.cameraCalibrationData;
    // The calibration refers to the sensor's landscape picture, although the depth map itself
    // arrives upright.
    EXPECT_EQ(calibration.intrinsicMatrixReferenceDimensions, (platform::Size{1280, 720}));
    ASSERT_TRUE(calibration.lensDistortionLookupTable.has_value());
    // 42 floats of 4 bytes each; the checks below read the first, at byte 0, and the last, at byte
    // 41 * 4 = 164.
    EXPECT_EQ(calibration.lensDistortionLookupTable->size(), 42u * 4);
    EXPECT_EQ(floatAt(*calibration.lensDistortionLookupTable, 0), 0);
    EXPECT_GT(floatAt(*calibration.lensDistortionLookupTable, 41 * 4), 0.02f);
    // The bounds on x and y fit only a centre near (640, 360), the middle of the landscape
    // reference; a centre turned to portrait would lie near (360, 640) and fail both.
    EXPECT_GT(calibration.lensDistortionCenter.x, 600);
    EXPECT_LT(calibration.lensDistortionCenter.y, 400);
}

TEST(SimulatedWorld, TheBodyPoseServiceReportsThePersonInTheDeliveredFrame) {
    platform::ManualClock clock;
    SimulatedWorld device(standingScene());
    Camera camera;
    camera.step(clock);
    camera.step(clock);
    std::shared_ptr<const av::SampleBuffer> sample;
    {
        // Only the pointer is taken under the lock; the sample it shares is const and stays alive
        // even if a later frame replaces it in LatestFrame.
        std::lock_guard lock(camera.latest->mutex);
        sample = camera.latest->sample;
    }
    const auto image = av::createImageFromPixelBuffer(*sample->imageBuffer());
    ASSERT_TRUE(image.has_value());
    platform::vision::DetectHumanBodyPoseRequest request;
    platform::vision::ImageRequestHandler(*image).perform({&request});
    ASSERT_TRUE(request.results().has_value());
    ASSERT_EQ(request.results()->size(), 1u);
    const auto& observation = request.results()->front();
    EXPECT_EQ(observation.availableJointNames().size(), 19u);
    const auto& root = observation.recognizedPoint(platform::vision::JointName::root);
    EXPECT_NEAR(root.location.x, 0.5, 1e-9);
    // Vision measures y upwards from the bottom, from 0 to 1, hence the 1 minus. A point 0.07 m
    // below the camera's axis at 2.5 m falls 1100 * 0.07 / 2.5 = 30.8 pixels under the middle row,
    // at row 670.8 of 1280, which gives y ≈ 0.476. The pixel check below turns this back into a
    // row.
    EXPECT_NEAR(root.location.y, 1 - (640 + 1100 * 0.07 / 2.5) / 1280, 1e-3);
    EXPECT_EQ(root.confidence, SceneBodyPoseDetector::visibleConfidence);

    // The pixel under the hips shows the figure, not the wall.
    const auto hips = image->pixel(360, static_cast<int>((1 - root.location.y) * 1280));
    const auto wall = image->pixel(20, 60);
    // Adds the differences in red and blue, so a change of hue counts as well as one of
    // brightness.
    EXPECT_GT(std::abs(int(hips.red) - int(wall.red)) + std::abs(int(hips.blue) - int(wall.blue)), 60);
}

TEST(SimulatedWorld, ThePermissionAndDeviceSupportComeFromTheScene) {
    // Each block below has its own world, which is gone before the next is made; the checks after
    // them rely on that too.
    platform::ManualClock clock;
    {
        Scene scene = standingScene();
        scene.permission = ScenePermission::denied;
        SimulatedWorld device(scene);
        EXPECT_EQ(av::CaptureDevice::authorizationStatus(av::MediaType::video), av::AuthorizationStatus::denied);
        Camera camera;
        for (int i = 0; i < 3; ++i) camera.step(clock);
        std::lock_guard lock(camera.latest->mutex);
        EXPECT_EQ(camera.latest->count, 0);  // a refused camera delivers nothing
    }
    {
        Scene scene = standingScene();
        scene.permission = ScenePermission::notDetermined;
        // The answer the simulated user gives when asked, which matters only while the permission
        // is undetermined.
        scene.grantsAccess = false;
        scene.hasDepthCamera = false;
        SimulatedWorld device(scene);
        EXPECT_EQ(av::CaptureDevice::defaultDevice(av::CaptureDevice::DeviceType::builtInDepthCamera,
                                                   av::MediaType::video, av::CaptureDevice::Position::front),
                  nullptr);
        // The answer comes through a callback, so the test waits on a future for it; the status is
        // read only afterwards, when the refusal has turned undetermined into denied.
        std::promise<bool> answer;
        av::CaptureDevice::requestAccess(av::MediaType::video, [&answer](bool granted) { answer.set_value(granted); });
        EXPECT_FALSE(answer.get_future().get());
        EXPECT_EQ(av::CameraAuthorization::status(), av::AuthorizationStatus::denied);
    }
    // With both worlds destroyed, neither a camera nor a pose detector may be left installed for
    // the next test.
    EXPECT_EQ(av::CaptureDevice::availableDevices().size(), 0u);
    EXPECT_EQ(platform::vision::BodyPoseDetector::installed(), nullptr);
}

// A scene built in code is held to the ranges a scene file is: the world refuses it, naming the field
// and saying it has no file, and installs nothing.
TEST(SimulatedWorld, ASceneBuiltInCodeIsHeldToTheRangesOfAFile) {
    platform::ManualClock clock;
    // One change that breaks a valid scene, the exact path of the field the error must name, and a
    // piece of text its message must contain.
    struct Case {
        std::function<void(Scene&)> change;
        const char* field;
        const char* detail;
    };
    const auto person = [](PersonState state) { return ScenePerson::standing(state); };
    const Case cases[] = {
        {[&](Scene& s) { s.people.assign(200, person({})); }, "people", "at most 4 people, not 200"},
        {[&](Scene& s) {
             // Three people plus one make the four that are allowed, so the distance is refused
             // and not the number of people; the index 3 shows that the path counts from 0.
             s.people.assign(3, person({}));
             s.people.push_back(person({.distance = 9}));
         },
         "people[3].keyframes[0].distance", "between 0.3 and 4.5 m, not 9"},
        {[&](Scene& s) { s.people[0] = person({.height = NAN}); }, "people[0].keyframes[0].height", "not nan"},
        {[&](Scene& s) {
             s.people[0].track = Track<ScenePerson::Pose>({{0, {PersonState{}, true}}, {4000, {PersonState{}, true}}});
         },
         "people[0].keyframes[1].t", "between 0 and 3600 s, not 4000"},
        {[](Scene& s) { s.gravity = Track<Vector3>::constant({0, -9.81, 0}); }, "phone[0].gravity", "not 9.81"},
        {[](Scene& s) { s.gravity = Track<Vector3>::constant({0, 0, 0}); }, "phone[0].gravity", "not 0"},
        {[](Scene& s) { s.volume = Track<double>::constant(1.5); }, "volume[0].volume", "between 0 and 1, not 1.5"},
        {[](Scene& s) { s.duration = -1; }, "duration", "between 0 and 3600 s, not -1"},
        {[](Scene& s) { s.cameraHeight = 30; }, "camera.height", "between 0.1 and 2.5 m, not 30"},
    };
    for (const auto& c : cases) {
        // A fresh scene for each case, so that exactly one thing is wrong with it.
        Scene scene = standingScene();
        c.change(scene);
        try {
            SimulatedWorld device(scene);
            ADD_FAILURE() << "no error for " << c.field;
        } catch (const SceneFileError& error) {
            EXPECT_EQ(error.code(), SceneError::invalidField) << error.what();
            EXPECT_EQ(error.field(), c.field) << error.what();
            EXPECT_NE(error.file().find("built in code"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.detail), std::string::npos) << error.what();
        }
        // A constructor that throws gets no destructor call to undo its work, so the refusal has
        // to come without leaving anything installed.
        EXPECT_EQ(av::CaptureDevice::availableDevices().size(), 0u) << c.field;
        EXPECT_EQ(platform::vision::BodyPoseDetector::installed(), nullptr) << c.field;
    }
    // As in a file, gravity plays by its direction, at 1 g.
    Scene leaning = standingScene();
    // Its length is about 1.70, which is accepted, unlike 9.81 or 0 above. Scaled to length 1 it
    // becomes (0, -0.707, -0.707), the direction for a tilt of 45°.
    leaning.gravity = Track<Vector3>::constant({0, -1.2, -1.2});
    const SimulatedWorld device(leaning);
    EXPECT_NEAR(device.stateNow().gravity.length(), 1, 1e-12);
    EXPECT_NEAR(device.stateNow().gravity.z, gravityForTilt(45).z, 1e-12);
}

TEST(SimulatedWorld, GravityFollowsThePhonesTiltAsTheLevelingStepReadsIt) {
    // The leveling step's reading of gravity: round(acos(z / |g|) in degrees - 90).
    auto verticalRotation = [](const platform::motion::Acceleration& g) {
        // Dividing by the length keeps the argument of acos within -1 to 1 and makes only the
        // direction count. For a 45° tilt z / m is -0.707, acos gives 135°, and 135 - 90 = 45.
        const double m = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
        return std::round(std::acos(g.z / m) * 180 / M_PI - 90);
    };
    for (const double tilt : {-90.0, -12.0, -3.0, 0.0, 3.0, 4.0, 14.0, 45.0, 90.0}) {
        platform::ManualClock clock;
        Scene scene = standingScene();
        // Swings from upright to the tilt within the first second; the 1.2 s played below leave
        // the last readings on the held end value.
        scene.gravity = Track<Vector3>({{0, {0, -1, 0}, Interpolation::linear}, {1, gravityForTilt(tilt), Interpolation::linear}});
        SimulatedWorld device(scene);
        platform::motion::MotionManager manager;
        ASSERT_TRUE(manager.isDeviceMotionAvailable());
        platform::DispatchQueue queue("DeviceMotionQueue");
        std::vector<platform::motion::Acceleration> readings;
        // The handler runs on the queue and appends to a plain vector; the sync after each advance
        // keeps the two threads from touching it at once.
        manager.startDeviceMotionUpdates(queue, [&readings](const auto& motion, const auto&) {
            if (motion) readings.push_back(motion->gravity);
        });
        for (int i = 0; i < 120; ++i) {
            clock.advance(0.01);
            queue.sync([] {});
        }
        manager.stopDeviceMotionUpdates();
        ASSERT_FALSE(readings.empty());
        // One hundredth of the way through the swing: a tilt of 90° gives round(0.9) = 1, one of
        // 14° gives round(0.14) = 0. A small negative tilt rounds to -0, which compares equal to
        // 0.
        EXPECT_EQ(verticalRotation(readings.front()), std::round(tilt * 0.01)) << tilt;  // just started
        EXPECT_EQ(verticalRotation(readings.back()), tilt) << tilt;
        EXPECT_NEAR(readings.back().x, 0, 1e-12);
    }
    Scene still = standingScene();
    still.hasDeviceMotion = false;
    SimulatedWorld device(still);
    EXPECT_FALSE(platform::motion::MotionManager().isDeviceMotionAvailable());
}

TEST(SimulatedWorld, TheVolumeFollowsTheSceneOneButtonPressAtATime) {
    platform::ManualClock clock;
    Scene scene = standingScene();
    // The scene itself jumps from 0.5 to 1.0 at 1 s. A level strictly between them at 1.5 s can
    // therefore come only from the volume climbing in steps, and by 4.5 s it has arrived.
    scene.volume = Track<double>({{0, 0.5, Interpolation::hold}, {1, 1.0, Interpolation::linear}});
    SimulatedWorld device(scene);
    const auto backend = platform::av::SystemVolume::shared().simulatedBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_FLOAT_EQ(backend->read(), 0.5f);
    clock.advance(1.5);
    EXPECT_GT(backend->read(), 0.5f);
    EXPECT_LT(backend->read(), 1.0f);
    clock.advance(3);
    EXPECT_FLOAT_EQ(backend->read(), 1.0f);
}

// The people in the scene follow the phone's prompts: a keyframe cued by words comes when any speech
// synthesizer is given something to say that holds them, in any case, even while another prompt is
// still being spoken (the app shows a prompt as it gives it); other prompts move nothing.
TEST(SimulatedWorld, APersonTurnsWhenThePhoneSaysSo) {
    platform::ManualClock clock;
    SimulatedWorld device(turningWhenTold());
    // The engine takes 0.25 s a word, so the seven words of the first prompt last 1.75 s, from 4 s
    // to 5.75 s.
    auto engine = std::make_shared<av::RecordingSpeechEngine>(std::vector<av::SpeechSynthesisVoice>{}, 0.25);
    av::SpeechSynthesizer speaker(engine, av::AudioMixer::makeSilent());

    clock.advance(4);
    speaker.speak(std::make_shared<av::SpeechUtterance>("Get ready to turn around slowly please"));  // 1.75 s
    clock.advance(1);
    // The first prompt contains the word "turn" but not the whole cue, so it must not set the
    // person off.
    EXPECT_FALSE(device.timeline().heardAt("Turn now"));
    EXPECT_DOUBLE_EQ(device.stateNow().people.at(0).turn, 0);
    clock.advance(0.5);
    speaker.speak(std::make_shared<av::SpeechUtterance>("TURN NOW"));  // while the first is still said
    EXPECT_TRUE(speaker.isSpeaking());
    const auto heard = device.timeline().heardAt("Turn now");
    ASSERT_TRUE(heard);
    // The moment the prompt is handed over, 4 + 1 + 0.5 s, and not 5.75 s, when the first prompt
    // would be finished.
    EXPECT_DOUBLE_EQ(*heard, 5.5);
    // Asks the timeline about times ahead of the clock, so the whole turn is checked without
    // playing it.
    const auto turnAt = [&](double t) { return device.timeline().stateAt(*heard + t).people.at(0).turn; };
    EXPECT_DOUBLE_EQ(turnAt(0.4), 0);
    EXPECT_NEAR(turnAt(5.5), 180, 1e-9);
    EXPECT_DOUBLE_EQ(turnAt(11), 360);
}

// With the phone's voice off the people read the cues on its screen: a keyframe cued by words comes
// at the first glance after a window has drawn them where they can be seen.
TEST(SimulatedWorld, APersonTurnsWhenTheScreenShowsTheCue) {
    platform::ManualClock clock;
    SimulatedWorld device(turningWhenTold());
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 390, 844});
    window->makeKeyAndVisible();
    auto screen = std::make_shared<platform::HostingController>(platform::Text("Get ready"));
    window->setRootViewController(screen);
    auto canvas = platform::Canvas::ofSize({390, 844}, 0.25);
    // Both steps are needed: setting the root view only changes what would be drawn, and render is
    // what draws it.
    const auto show = [&](platform::AnyView view) {
        screen->setRootView(std::move(view));
        window->render(canvas);
    };

    show(platform::Text("Get ready"));
    clock.advance(4.05);
    // An offset of 400 puts the words beyond the right edge of a window 390 wide.
    show(platform::Text("TURN NOW").offset(400, 0));  // drawn, not in sight
    clock.advance(1);
    EXPECT_FALSE(device.timeline().heardAt("Turn now"));
    show(platform::Text("TURN NOW"));
    clock.advance(1);
    const auto read = device.timeline().heardAt("Turn now");
    ASSERT_TRUE(read);
    // The cue came into sight at 4.05 + 1 = 5.05 s, and a glance follows within one interval, so
    // the time read lies between these bounds.
    EXPECT_GE(*read, 5.05);
    EXPECT_LE(*read, 5.05 + PersonsEyes::glanceInterval);
    EXPECT_DOUBLE_EQ(device.timeline().stateAt(*read + 10.5).people.at(0).turn, 360);
}

// The simulated phone and the test clock go as a program's ending without memory leaves them to,
// each allocation failing in turn: nothing leaves either destructor, and the main-queue work still
// pending is dropped all the same (the scene's volume backend stays the system's when no fresh one
// can be made).
TEST(SimulatedWorldRunningOut, ThePhoneAndItsClockGoWithoutMemory) {
    Scene scene = standingScene();
    // Gives the scene a volume to play, so that taking its backend down again is part of what runs
    // without memory.
    scene.volume = Track<double>::constant(0.5);
    // Fails the first allocation, then the second and so on, with everything built anew each time.
    // The loop ends at the first n the teardown never gets to, when every allocation in it has
    // failed once.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        // The queued block holds a second reference, so a count of 1 afterwards shows that the
        // block was destroyed.
        const auto pending = std::make_shared<int>(0);
        // Optionals allow the destructors to run at a chosen point, inside the scope where
        // allocations fail, while construction stays outside it.
        std::optional<platform::ManualClock> clock(std::in_place);
        std::optional<SimulatedWorld> device(std::in_place, scene);
        platform::DispatchQueue::main().async([pending] {});
        bool reached = false;
        {
            const ovrix::testing::NthAllocationFails outOfMemory(n);
            // The world goes before the clock, the reverse of their construction. An exception
            // leaving either destructor would end the whole test program.
            device.reset();
            clock.reset();
            reached = outOfMemory.reached();
        }
        // Checked after the failing scope has closed, because a failed expectation needs memory
        // for its message.
        EXPECT_EQ(pending.use_count(), 1);
        if (!reached) break;
    }
}
