#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "PageTestSupport.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/ui/AnimationEngine.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/CaptureFlow/Pages/LevelView.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Level/LevelBar.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;
using Level = MotionDetector::Level;

namespace {

// The main screen's size for the length of a case.
struct ScreenOf {
    Rect bounds = Screen::main().bounds();
    double scale = Screen::main().scale();
    ScreenOf(double height, double scale) {
        Screen::main().setBounds({0, 0, 390, height});
        Screen::main().setScale(scale);
    }
    ~ScreenOf() {
        Screen::main().setBounds(bounds);
        Screen::main().setScale(scale);
    }
};

// A tilt verdict and rotation that a test changes, and the indicator that shows them.
struct Tilt : ObservableObject {
    Published<Level> level{*this, Level::level};
    Published<double> rotation{*this, 0.0};
};
struct TiltIndicator : View<TiltIndicator> {
    ObservedObject<Tilt> tilt;
    explicit TiltIndicator(std::shared_ptr<Tilt> t) : tilt(std::move(t)) {}
    AnyView body() const override { return LevelView(tilt->level.get(), tilt->rotation.get(), true); }
};

// Where a node was drawn last (the bar is moved by a drawing offset), vertically.
double drawnMidY(const Node& node) { return node.frame().center().applying(node.drawTransform).y; }

// The indicator as the leveling page feeds it, without the page's cards.
struct Indicator : View<Indicator> {
    ObservedObject<CaptureSession> session;
    explicit Indicator(std::shared_ptr<CaptureSession> s) : session(std::move(s)) {}
    AnyView body() const override {
        return LevelView(session->levelResult.get(), session->verticalRotation.get(),
                         session->levelState.get() == OvrixState::running);
    }
};

}  // namespace

// 9 points a degree, clamped to the screen's height in points (bounds ÷ scale) less the bar's, and
// nothing while level. A screen shorter than the bar leaves no room at all rather than a negative
// limit, which would have put a bar at rest off the middle.
TEST(LevelView, BarOffsetFollowsTheRotationWithinTheScreensLimit) {
    struct Case {
        double screenHeight, scale;
        Level level;
        double rotation, offset;
    };
    const Case cases[] = {
        {844, 3, Level::backwards, 10, 90},
        {844, 3, Level::backwards, 30, 844.0 / 3 - 54},
        {844, 3, Level::backwards, 2, 18},
        {844, 3, Level::forwards, -4, -36},
        {844, 3, Level::forwards, -40, -(844.0 / 3 - 54)},
        {844, 3, Level::level, 25, 0},
        {844, 3, Level::backwards, 0, 0},
        {667, 2, Level::backwards, 40, 279.5},
        {667, 2, Level::forwards, -40, -279.5},
        {150, 3, Level::backwards, 10, 0},
        {150, 3, Level::forwards, -4, 0},
        {150, 3, Level::backwards, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenHeight) + "@" + std::to_string(c.scale) + " " + std::string(rawValue(c.level)) +
                     " " + std::to_string(c.rotation));
        ScreenOf screen(c.screenHeight, c.scale);
        EXPECT_DOUBLE_EQ(LevelView::calculate(LevelBar::kHeight, c.level, c.rotation, 3, -3), c.offset);
        EXPECT_DOUBLE_EQ(LevelView(c.level, c.rotation, false).adjustedVerticalRotation(), c.offset);
    }
}

// Where the bar is laid out in views of several sizes: on the phone the screen's limit holds it; in a
// small window the view itself does, so the whole bar stays inside. The label rides on the bar while
// the phone is not level, and the checkmark shows only while level with the step running.
TEST(LevelView, TheBarStaysInsideItsViewWithTheLabelOnItAndTheCheckmarkOnlyWhileLevelAndRunning) {
    struct Window {
        std::string name;
        Size size;
        EdgeInsets safeArea;
    };
    const Window phone{"phone", {390, 844}, {47, 0, 34, 0}};
    const Window small{"small", {320, 240}, {}};
    const Window tiny{"shorter than the bar", {320, 40}, {}};
    struct Case {
        const Window* window;
        Level level;
        double rotation;
        bool displayCheckmark;
        double barOffset;  // the bar's centre below the view's middle
    };
    const Case cases[] = {
        {&phone, Level::backwards, 10, true, 90},
        {&phone, Level::forwards, -40, true, -(844.0 / 3 - 54)},
        {&phone, Level::level, 2, true, 0},
        {&phone, Level::level, 0, false, 0},
        {&small, Level::backwards, 5, false, 45},
        {&small, Level::backwards, 16, false, (240 - 54) / 2.0},
        {&small, Level::forwards, -12, false, -(240 - 54) / 2.0},
        {&small, Level::level, -2, true, 0},
        {&tiny, Level::backwards, 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->name + " " + std::string(rawValue(c.level)) + " " + std::to_string(c.rotation));
        ManualClock clock;
        TreeHost host(LevelView(c.level, c.rotation, c.displayCheckmark), c.window->size, 1, c.window->safeArea);
        host.render();
        const Rect view = host.findType<LevelView>()->frame();
        Node* bar = host.findType<LevelBar>();
        ASSERT_TRUE(bar);
        const double barMidY = drawnMidY(*bar);
        EXPECT_DOUBLE_EQ(barMidY - view.midY(), c.barOffset);
        EXPECT_DOUBLE_EQ(bar->frame().height(), LevelBar::kHeight);
        if (c.window->size.height >= LevelBar::kHeight) {
            EXPECT_GE(barMidY - LevelBar::kHeight / 2, view.minY());
            EXPECT_LE(barMidY + LevelBar::kHeight / 2, view.maxY());
        }
        const bool level = c.level == Level::level;
        EXPECT_EQ(bar->view().as<LevelBar>()->state, level ? LevelState::good : LevelState::bad);
        EXPECT_EQ(drawsText(host, "NOT LEVEL"), !level);
        Node* label = host.find([](Node& n) {
            const auto* text = n.view().as<Text>();
            return text && text->key == "Leveling.NotLevel";
        });
        ASSERT_TRUE(label);
        EXPECT_DOUBLE_EQ(drawnMidY(*label), barMidY) << "the label rides on the bar";
        EXPECT_EQ(host.findType<AnimatedProgressCheckmarkView>() != nullptr, level && c.displayCheckmark);
    }
}

// The indicator on the leveling page of a phone that never stands level (the shipped scene tilts it
// back between 6 and 16 degrees): the bar follows every rotation the session publishes, 9 points a
// degree, in a window short enough for the view's own bound to hold it at the largest tilts.
TEST(LevelView, FollowsThePublishedRotationThroughAScene) {
    sim::Scene scene = sim::SimulatedWorld::shippedScene("never-level");
    scene.permission = sim::ScenePermission::denied;  // only the motion sensor feeds the capture
    PageRig phone(std::move(scene));
    const double height = 300;
    phone.show(Indicator(phone.session), {390, height}, {});
    phone.session->state = CaptureSessionState::leveling;
    phone.session->startStep();
    std::set<double> rotations;
    bool clamped = false;
    phone.runUntil(0.2);  // the first update and the verdict's debounce
    while (phone.now() < 12) {
        phone.runUntil(phone.now() + 0.1);
        const double rotation = phone.session->verticalRotation.get();
        ASSERT_EQ(phone.session->levelResult.get(), Level::backwards) << phone.now();
        const double room = (height - LevelBar::kHeight) / 2;
        const double expected = std::min(rotation * 9, room);
        clamped = clamped || rotation * 9 > room;
        // Where the view places the bar, and, once it has eased there, where it is drawn.
        const auto* indicator = phone.host->findType<LevelView>()->view().as<LevelView>();
        ASSERT_DOUBLE_EQ(LevelView::barCentre(height, indicator->adjustedVerticalRotation()), height / 2 + expected)
            << phone.now();
        rotations.insert(rotation);
        phone.host->render();
        if (phone.host->graph().animations().isAnimating()) continue;
        ASSERT_DOUBLE_EQ(drawnMidY(*phone.host->findType<LevelBar>()), height / 2 + expected) << phone.now();
    }
    EXPECT_TRUE(clamped);
    EXPECT_EQ(rotations, (std::set<double>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}


// Frame by frame (60 a second, rendered) after a change of verdict: the bar's colour, the label and
// the bar agree in every frame. The label is there exactly while the bar is drawn in the bad colour,
// and it is drawn on the bar; a change between two tilted verdicts still eases the bar (and the label
// on it) to its place.
TEST(LevelView, TheBarsColourAndTheLabelAgreeInEveryFrameOfAChange) {
    struct Case {
        const char* name;
        Level fromLevel;
        double fromRotation;
        Level toLevel;
        double toRotation;
        bool eases;
    };
    const Case cases[] = {
        {"level to forwards", Level::level, 0, Level::forwards, -6, true},
        {"forwards to level", Level::forwards, -6, Level::level, 0, true},
        {"level to backwards", Level::level, 1, Level::backwards, 5, true},
        {"backwards to forwards", Level::backwards, 5, Level::forwards, -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto tilt = std::make_shared<Tilt>();
        tilt->level = c.fromLevel;
        tilt->rotation = c.fromRotation;
        TreeHost host(TiltIndicator(tilt), {390, 844}, 1, {47, 0, 34, 0});
        host.render();
        const double middle = host.findType<LevelView>()->frame().midY();
        auto barMidY = [&] { return drawnMidY(*host.findType<LevelBar>()->children().front()); };
        const double from = barMidY();

        tilt->level = c.toLevel;
        tilt->rotation = c.toRotation;
        bool moved = false;
        for (int frame = 0; frame <= 30; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const Bitmap drawn = host.render();
            const double bar = barMidY();
            moved = moved || (bar != from && bar != middle + c.toRotation * 9);
            // Away from the label, the guide line and the hatch's edge.
            const Pixel colour = drawn.pixel(60, static_cast<int>(bar + 12));
            const bool red = colour.red > colour.green;
            EXPECT_EQ(drawsText(host, "NOT LEVEL"), red) << "the bar drawn " << (red ? "red" : "green");
            Node* label = host.find([](Node& n) {
                const auto* text = n.view().as<Text>();
                return text && text->key == "Leveling.NotLevel";
            });
            ASSERT_TRUE(label);
            EXPECT_NEAR(drawnMidY(*label), bar, 0.01) << "the label rides on the bar";
            clock.advance(1.0 / 60);
        }
        EXPECT_EQ(moved, c.eases);
        EXPECT_DOUBLE_EQ(barMidY(), middle + (c.toLevel == Level::level ? 0 : c.toRotation * 9));
    }
}

namespace {

// A camera's picture with sharp edges, fine stripes and smooth gradients: what a blur shows differences on.
Bitmap cameraPicture() {
    Canvas canvas(720, 1280);
    canvas.fill(Path::rect({0, 0, 720, 1280}),
                LinearGradientPaint{Gradient({Color::rgb8(240, 210, 170), Color::rgb8(30, 50, 100)}), {0, 0}, {720, 1280}});
    for (int x = 0; x < 720; x += 9) canvas.fill(Path::rect({static_cast<double>(x), 0, 3, 500}), Color::black());
    canvas.fill(Path::ellipse({220, 560, 280, 420}), Color::rgb8(220, 40, 50));
    canvas.fill(Path::rect({60, 1100, 600, 4}), Color::white());
    return canvas.makeBitmap();
}

}  // namespace

// The leveling page's indicator over the camera's preview on a phone at 3×: its material over the
// whole screen works from the camera's picture at the material's reduced size, so neither the picture
// nor the preview's dimming is drawn at the screen's size; the material sets the screen's pixels once
// (drawn plainly: the picture, the dimming, the blur reading and setting every pixel). It looks the
// same, within a level of 255.
TEST(LevelView, OverTheCameraDrawsNothingItsMaterialHides) {
    ManualClock clock;
    av::CaptureDevice::setAvailableDevices({});  // pictures published by hand
    auto session = CaptureSession::make(CaptureSessionConfiguration());
    clock.runUntilIdle();
    session->rawFrame = cameraPicture();
    TreeHost host(ZStack({CameraPreview(session), LevelView(Level::forwards, -2, false)}), {390, 844}, 3, {47, 0, 34, 0});
    host.render();

    Canvas held = Canvas::ofSize({390, 844}, 3), plain = Canvas::ofSize({390, 844}, 3);
    plain.setHoldsCovers(false);
    std::uint64_t passes[2] = {};
    Canvas* canvases[2] = {&held, &plain};
    for (int k = 0; k < 2; ++k) {
        const std::uint64_t before = DrawingCounts::ofThisThread().wholeCanvasPasses;
        host.renderInto(*canvases[k]);
        passes[k] = DrawingCounts::ofThisThread().wholeCanvasPasses - before;
    }
    EXPECT_EQ(passes[0], 1u);
    EXPECT_EQ(passes[1], 4u);
    const Bitmap a = held.makeBitmap(), b = plain.makeBitmap();
    int worst = 0;
    long long differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
            worst = std::max(worst, d);
            differing += d > 0;
        }
    }
    EXPECT_LE(worst, 1);
    EXPECT_LE(differing * 100, static_cast<long long>(a.pixelWidth()) * a.pixelHeight()) << differing << " pixels differ";
}
