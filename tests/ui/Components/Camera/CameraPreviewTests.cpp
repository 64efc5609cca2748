#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/Window.hpp"
#include "platform/vision/BodyPoseDetector.hpp"
#include "testing/doubles/ScriptedBodyPoseDetector.hpp"
#include "testing/doubles/ScriptedFrameSource.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Camera/CameraFrame.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// The host app's bundle, whose strings table names the camera pictures (read once, at first use).
const bool kHostBundle = ::setenv("OVRIX_MAIN_BUNDLE_DIR", OVRIX_FIXTURES_DIR "/host-app", 1) == 0;

const Color kLeft = Color::rgb8(220, 40, 40);
const Color kRight = Color::rgb8(40, 60, 230);
const Color kMiddle = Color::rgb8(30, 200, 90);

// What the front camera looks at: red on the left, blue on the right, a green square in the middle.
Bitmap sceneInFront() {
    Canvas canvas(720, 1280, 1);
    canvas.fill(Path::rect({0, 0, 360, 1280}), kLeft);
    canvas.fill(Path::rect({360, 0, 360, 1280}), kRight);
    canvas.fill(Path::rect({352, 632, 16, 16}), kMiddle);
    return canvas.makeBitmap();
}

Pixel opaque(const Color& c) { return Ink{}.under(c, 1).alone(); }

// A capture session on the scripted front camera, stepped one camera frame at a time.
struct ScriptedCamera {
    ManualClock clock;
    std::shared_ptr<vision::ScriptedBodyPoseDetector> detector = std::make_shared<vision::ScriptedBodyPoseDetector>();
    std::shared_ptr<CaptureSession> session;

    ScriptedCamera() {
        av::CameraAuthorization::reset();
        av::CameraAuthorization::setStatus(av::AuthorizationStatus::authorized);
        auto source = std::make_shared<av::ScriptedFrameSource>(av::IntrinsicMatrix::pinhole(1000, 1002, 360, 640),
                                                                sceneInFront());
        av::CaptureDevice::setAvailableDevices(
            {std::make_shared<av::CaptureDevice>(av::CaptureDeviceDescription::frontDepthCamera(source))});
        vision::BodyPoseDetector::install(detector);
        session = CaptureSession::make(CaptureSessionConfiguration());
    }
    ~ScriptedCamera() {
        session.reset();
        av::CaptureDevice::setAvailableDevices({});
        av::CameraAuthorization::reset();
        vision::BodyPoseDetector::install(nullptr);
    }
    void step() {
        const auto& camera = session->cameraSession();
        camera->videoCaptureQueue().sync([] {});
        detector->pushResults(std::vector<vision::HumanBodyPoseObservation>{});
        clock.advance(1.0 / 30);
        camera->captureSession()->waitForPendingFrames();
        camera->visionQueue().sync([] {});
        clock.runUntilIdle();
    }
};

}  // namespace

// The front camera's frames arrive mirrored; the preview shows each as delivered, filling the
// screen, and a new frame reaches the bridged view without evaluating or laying out the tree again.
TEST(CameraPreview, ShowsTheCamerasFramesMirroredAsDeliveredWithoutRebuildingTheTree) {
    ASSERT_TRUE(kHostBundle);
    ScriptedCamera camera;
    TreeHost host(applyTheme(CameraPreview(camera.session), overlayTheme()), {390, 844}, 1, {47, 0, 34, 0});
    host.render();
    camera.step();
    ASSERT_TRUE(camera.session->rawFrame.get());
    ASSERT_TRUE(camera.session->previewFrame.get());
    Bitmap frame = host.render();
    const Bitmap delivered = *camera.session->rawFrame.get();
    auto underOverlay = [](const Pixel& p) { return Ink{}.under(kOverlay, 1).over(p); };
    EXPECT_EQ(delivered.pixel(360, 640), opaque(kMiddle));
    EXPECT_EQ(delivered.pixel(100, 640), opaque(kRight));  // mirrored by the camera
    EXPECT_TRUE(near(frame.pixel(195, 422), underOverlay(delivered.pixel(360, 640)), 1)) << describe(frame.pixel(195, 422));
    EXPECT_TRUE(near(frame.pixel(100, 422), underOverlay(opaque(kRight)), 1));
    EXPECT_TRUE(near(frame.pixel(300, 422), underOverlay(opaque(kLeft)), 1));
    EXPECT_TRUE(near(frame.pixel(100, 2), underOverlay(opaque(kRight)), 1));  // under the status bar too
    EXPECT_NE(host.findAccessibilityLabel("Live camera picture"), nullptr);
    EXPECT_NE(host.findAccessibilityLabel("Body outline"), nullptr);

    const auto frameViews = host.findAll([](Node& n) { return n.view().type() == typeid(CameraFrame); });
    ASSERT_EQ(frameViews.size(), 2u);
    const auto rawView = CameraFrame::viewOf(*frameViews[0]);
    const std::size_t evaluations = host.graph().bodyEvaluations();
    const std::size_t layouts = host.graph().layoutPasses();
    const std::uint8_t* shown = rawView->picture()->data();
    for (int i = 0; i < 4; ++i) {
        camera.step();
        frame = host.render();
        EXPECT_EQ(rawView->picture()->data(), camera.session->rawFrame.get()->data());
        EXPECT_NE(rawView->picture()->data(), shown);
        shown = rawView->picture()->data();
        EXPECT_TRUE(near(frame.pixel(195, 422), underOverlay(opaque(kMiddle)), 1));
    }
    EXPECT_EQ(host.graph().bodyEvaluations(), evaluations);
    EXPECT_EQ(host.graph().layoutPasses(), layouts);
}

// Before any picture: the background colour under the overlay colour over the whole screen, and no
// picture views. Then each picture gets its layer as it comes, filling the screen: scaled to the
// screen's height and cut equally left and right when relatively wider, to its width and cut equally
// at top and bottom when narrower; the pose overlay lines up with it and is drawn at full strength.
TEST(CameraPreview, FillsTheScreenWithEachPictureOnceItComesCutEquallyOnBothSides) {
    ManualClock clock;
    av::CaptureDevice::setAvailableDevices({});
    const std::string dumps[] = {
        "CameraPreview (0,47 390x763)\n"
        "  ZStack (0,47 390x763)\n"
        "    IgnoresSafeArea (0,0 390x844)\n"
        "      Color rgba(0.98,0.941,0.0784,1) (0,0 390x844)\n"
        "    IgnoresSafeArea (0,0 390x844)\n"
        "      GeometryReader (0,0 390x844)\n"
        "        ZStack (0,0 390x844)\n"
        "          Branch0 (0,0 0x0)\n"
        "          IgnoresSafeArea (0,0 390x844)\n"
        "            Color rgba(0,0,0,0.4) (0,0 390x844)\n"
        "          Branch0 (0,0 0x0)\n",
        "CameraPreview (0,0 320x240)\n"
        "  ZStack (0,0 320x240)\n"
        "    IgnoresSafeArea (0,0 320x240)\n"
        "      Color rgba(0.98,0.941,0.0784,1) (0,0 320x240)\n"
        "    IgnoresSafeArea (0,0 320x240)\n"
        "      GeometryReader (0,0 320x240)\n"
        "        ZStack (0,0 320x240)\n"
        "          Branch0 (0,0 0x0)\n"
        "          IgnoresSafeArea (0,0 320x240)\n"
        "            Color rgba(0,0,0,0.4) (0,0 320x240)\n"
        "          Branch0 (0,0 0x0)\n",
    };
    const std::string withPictures =
        "CameraPreview (0,0 320x240)\n"
        "  ZStack (0,0 320x240)\n"
        "    IgnoresSafeArea (0,0 320x240)\n"
        "      Color rgba(0.98,0.941,0.0784,1) (0,0 320x240)\n"
        "    IgnoresSafeArea (0,0 320x240)\n"
        "      GeometryReader (0,0 320x240)\n"
        "        ZStack (0,0 320x240)\n"
        "          Branch1 (0,0 320x240)\n"
        "            Frame 320x240 (0,0 320x240)\n"
        "              AccessibilityLabel \"Live camera picture\" (0,0 320x240)\n"
        "                ViewRepresentable (0,0 320x240)\n"
        "          IgnoresSafeArea (0,0 320x240)\n"
        "            Color rgba(0,0,0,0.4) (0,0 320x240)\n"
        "          Branch1 (0,0 320x240)\n"
        "            Frame 320x240 (0,0 320x240)\n"
        "              AccessibilityLabel \"Body outline\" (0,0 320x240)\n"
        "                ViewRepresentable (0,0 320x240)\n";
    const Pixel veiledBackground = Ink{}.under(kBackground, 1).under(kOverlay, 1).alone();
    for (std::size_t i = 0; i < kWindows.size(); ++i) {
        SCOPED_TRACE(kWindows[i].name);
        auto session = CaptureSession::make(CaptureSessionConfiguration());
        TreeHost host(applyTheme(CameraPreview(session), overlayTheme()), kWindows[i].size, 1, kWindows[i].safeArea);
        EXPECT_EQ(host.dump(), dumps[i]);
        const Bitmap empty = host.render();
        for (auto [x, y] : {std::pair{0, 0}, {160, 120}, {319, 239}}) EXPECT_EQ(empty.pixel(x, y), veiledBackground);
        if (i == 1) {
            session->rawFrame = sceneInFront();
            session->previewFrame = sceneInFront();
            EXPECT_EQ(host.dump(), withPictures);
        }
    }

    // Bands of 100 pixels across the long side, each of its own colour.
    struct Case {
        std::string name;
        int width, height;
        bool wide;
    };
    const Case cases[] = {{"wider than the screen", 800, 400, true}, {"narrower than the screen", 200, 1000, false}};
    const Color bands[] = {Color::rgb8(255, 0, 0), Color::rgb8(0, 255, 0), Color::rgb8(0, 0, 255), Color::rgb8(255, 255, 0),
                           Color::rgb8(0, 255, 255), Color::rgb8(255, 0, 255), Color::rgb8(128, 0, 0), Color::rgb8(0, 128, 0),
                           Color::rgb8(0, 0, 128), Color::rgb8(128, 128, 0)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas picture(c.width, c.height, 1);
        const int length = c.wide ? c.width : c.height;
        for (int b = 0; b * 100 < length; ++b) {
            picture.fill(Path::rect(c.wide ? Rect(b * 100, 0, 100, c.height) : Rect(0, b * 100, c.width, 100)), bands[b]);
        }
        // The overlay: transparent but for a white square on the picture's centre.
        Canvas overlay(c.width, c.height, 1);
        overlay.fill(Path::rect({c.width / 2.0 - 10, c.height / 2.0 - 10, 20, 20}), Color::white());

        auto session = CaptureSession::make(CaptureSessionConfiguration());
        session->rawFrame = picture.makeBitmap();
        session->previewFrame = overlay.makeBitmap();
        const TestWindow& phone = kWindows[0];
        TreeHost host(applyTheme(CameraPreview(session), overlayTheme()), phone.size, 1, phone.safeArea);
        const Bitmap frame = host.render();
        const double screen = c.wide ? 390 : 844;
        const double scale = c.wide ? 844.0 / c.height : 390.0 / c.width;
        const double cut = (length * scale - screen) / 2;
        EXPECT_GT(cut, 0);
        int checked = 0;
        for (int v = 0; v < static_cast<int>(screen); v += 5) {
            const double u = (v + 0.5 + cut) / scale;  // where the screen's pixel falls in the picture
            if (std::abs(u - std::round(u / 100) * 100) < 1) continue;
            const Pixel shown = c.wide ? frame.pixel(v, 200) : frame.pixel(100, v);
            const Pixel expected = Ink{}.under(bands[static_cast<int>(u / 100)], 1).under(kOverlay, 1).alone();
            ASSERT_TRUE(near(shown, expected, 1)) << v << ": " << describe(shown);
            ++checked;
        }
        EXPECT_GT(checked, 50);
        // The overlay's square on the screen's centre, drawn over the overlay colour.
        EXPECT_EQ(frame.pixel(195, 422), (Pixel{255, 255, 255, 255}));
        EXPECT_NE(frame.pixel(195, 422 + static_cast<int>(12 * scale)), (Pixel{255, 255, 255, 255}));
    }
}

// Each picture's layer follows that picture alone: the camera picture is seen through the overlay
// colour, the pose overlay is drawn at full strength over the overlay colour and the background. A
// change of the session that is neither picture leaves what is shown as it was.
TEST(CameraPreview, EachPictureHasItsLayerWithoutTheOtherAndOtherChangesLeaveItShown) {
    ASSERT_TRUE(kHostBundle);
    ManualClock clock;
    av::CaptureDevice::setAvailableDevices({});
    Canvas overlay(720, 1280, 1);
    overlay.fill(Path::rect({340, 620, 40, 40}), Color::white());
    struct Case {
        std::string name;
        bool raw, preview;
        Pixel centre, corner;
    };
    const Pixel veiledBackground = Ink{}.under(kBackground, 1).under(kOverlay, 1).alone();
    const Pixel veiledPicture = Ink{}.under(kLeft, 1).under(kOverlay, 1).alone();
    const Case cases[] = {
        {"a camera picture alone", true, false, veiledPicture, veiledPicture},
        {"a pose overlay alone", false, true, Pixel{255, 255, 255, 255}, veiledBackground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = CaptureSession::make(CaptureSessionConfiguration());
        TreeHost host(applyTheme(CameraPreview(session), overlayTheme()), {390, 844}, 1, {47, 0, 34, 0});
        host.render();
        Canvas red(720, 1280, 1);
        red.fill(Path::rect({0, 0, 720, 1280}), kLeft);
        if (c.raw) session->rawFrame = red.makeBitmap();
        if (c.preview) session->previewFrame = overlay.makeBitmap();
        const Bitmap shown = host.render();
        EXPECT_TRUE(near(shown.pixel(195, 422), c.centre, 1)) << describe(shown.pixel(195, 422));
        EXPECT_TRUE(near(shown.pixel(5, 2), c.corner, 1)) << describe(shown.pixel(5, 2));
        EXPECT_EQ(host.findAccessibilityLabel("Live camera picture") != nullptr, c.raw);
        EXPECT_EQ(host.findAccessibilityLabel("Body outline") != nullptr, c.preview);

        session->state = CaptureSessionState::positioning;
        session->verticalRotation = 4;
        const Bitmap after = host.render();
        for (auto [x, y] : {std::pair{195, 422}, {5, 2}, {380, 800}}) EXPECT_EQ(after.pixel(x, y), shown.pixel(x, y));
        EXPECT_EQ(host.findAccessibilityLabel("Live camera picture") != nullptr, c.raw);
        EXPECT_EQ(host.findAccessibilityLabel("Body outline") != nullptr, c.preview);
    }
}

// The same pictures published again change nothing on screen: the window is not asked for a frame
// and a kept canvas gets no damage. A new picture is drawn again where the preview lies, no more.
TEST(CameraPreview, ThePicturePublishedAgainDrawsNothingAndANewOneOnlyThePreview) {
    ManualClock clock;
    av::CaptureDevice::setAvailableDevices({});  // pictures published by hand
    auto session = CaptureSession::make(CaptureSessionConfiguration());
    clock.runUntilIdle();  // the session's own start-up publishes no picture
    const Bitmap first = sceneInFront(), second = sceneInFront();
    session->rawFrame = first;
    AnyView screen = applyTheme(VStack({Text::verbatim("Hold still"), CameraPreview(session).frame(200, 300)}), overlayTheme());

    TreeHost host(screen, {390, 844}, 1, {47, 0, 34, 0});
    Canvas canvas = Canvas::ofSize({390, 844}, 1);
    host.renderChangesInto(canvas);
    session->rawFrame = first;
    host.renderChangesInto(canvas);
    EXPECT_TRUE(host.lastDamage().isEmpty());
    session->rawFrame = second;
    host.renderChangesInto(canvas);
    const Node* preview = host.findType<CameraPreview>();
    ASSERT_NE(preview, nullptr);
    const Rect f = preview->frame();
    const PixelRect around = PixelRect::covering(f.insetBy(-1, -1));
    PixelRect damaged;
    for (const PixelRect& r : host.lastDamage().rects()) damaged = damaged.unionWith(r);
    EXPECT_FALSE(damaged.isEmpty());
    EXPECT_TRUE(around.contains(damaged));

    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<HostingController>(screen));
    window->makeKeyAndVisible();
    for (int frame = 0; frame < 3; ++frame) {
        window->update();
        if (!window->needsDisplay()) break;
        window->clearNeedsDisplay();
        window->render(canvas);
        clock.runUntilIdle();
    }
    window->update();
    ASSERT_FALSE(window->needsDisplay());
    session->rawFrame = second;
    clock.runUntilIdle();
    window->update();
    EXPECT_FALSE(window->needsDisplay());
    session->rawFrame = first;
    clock.runUntilIdle();
    window->update();
    EXPECT_TRUE(window->needsDisplay());
    Application::shared().removeWindow(*window);
}
