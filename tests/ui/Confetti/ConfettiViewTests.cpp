/*
 * Drives a confetti view through the start, layout, stop and removal of a burst, on a manual clock
 * so that births, deaths and the delayed layer removal fall at exact times. Starting builds an
 * emitter layer with one cell per colour and shape; the next layout gives it its frame, position
 * and size; an animated stop ends the births and leaves the layer until its particles have died. A
 * recorder set as delegate gathers the view's messages in one list, which the tests compare whole,
 * and the fixture resets the process-wide confetti state after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "ConfettiTesting.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Screen.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// Keeps all three messages in a single list, so a comparison checks their order and number as well
// as their presence: a repeated or extra message fails the test.
class Recorder : public ConfettiDelegate {
public:
    void confettiDidStartAnimatingWithView(ConfettiView&) override { events.push_back("start"); }
    void confettiDidStopAnimatingWithView(ConfettiView&) override { events.push_back("stop"); }
    void confettiDidEndAnimatingWithView(ConfettiView&) override { events.push_back("end"); }
    std::vector<std::string> events;
};

// The 390 × 844 frame is the basis of the numbers expected below, such as the 11.7-point particle
// side (0.03 × 390) and the centre at x = 195. The view comes back idle; each test starts it.
std::shared_ptr<ConfettiView> phoneSizedView(ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                                             const ConfettiParticlesConfig& config) {
    auto view = std::make_shared<ConfettiView>(animation, std::move(particles));
    view->setParticlesConfig(config);
    view->setFrame({0, 0, 390, 844});
    return view;
}

}  // namespace

using ConfettiViewTest = ConfettiTest;

TEST_F(ConfettiViewTest, BuildsOneCellPerColourAndShapeFromItsParameters) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        ConfettiParticlesConfig config;
        std::vector<ConfettiParticle> particles;
        // Colours times shapes: four colours and six shapes give 24, four colours and one shape
        // give 4.
        std::size_t cells;
        // The configured rate is for the whole burst and is split evenly, so adding colours or
        // shapes does not add particles: 100 over 4 colours and 1 shape is 25 a cell.
        float birthRate;
        bool hasContents;
    };
    ConfettiParticlesConfig plain = rootViewParticles();
    plain.colored = false;
    ConfettiParticlesConfig sizeless = rootViewParticles();
    sizeless.particleSideSizeFactor = 0;
    ConfettiParticlesConfig nanSized = rootViewParticles();
    nanSized.particleSideSizeFactor = NAN;
    const Case cases[] = {
        {"root view", rootViewParticles(), allShapes(), 24, 100.0f / 4 / 6, true},
        {"defaults", ConfettiParticlesConfig(), allShapes(), 36, 24.0f / 6 / 6, true},
        {"not coloured", plain, {ConfettiParticle::heart()}, 4, 25, true},
        // An image that cannot be drawn gives a cell without contents, the rest of the burst unaffected.
        {"zero width", sizeless, {ConfettiParticle::star()}, 4, 25, false},
        {"NaN width", nanSized, {ConfettiParticle::star()}, 4, 25, false},
        {"empty image", rootViewParticles(), {ConfettiParticle::custom(Bitmap())}, 4, 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = phoneSizedView(ConfettiAnimation::fullWidthToDown, c.particles, c.config);
        view->startAnimating();
        auto layer = view->emitterLayerForTesting();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->birthRate(), 1.0f);
        EXPECT_EQ(layer->lifetime(), 1.0f);
        const auto& cells = layer->emitterCells();
        // Must stop the test on a mismatch: the loop derives the colour index from the cell index,
        // and surplus cells would read past the end of the colour list.
        ASSERT_EQ(cells.size(), c.cells);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const EmitterCell& cell = cells[i];
            // With six shapes, cells 0 to 5 take the first colour, and cell 7 takes the second (7
            // / 6 = 1).
            const Color& colour = c.config.colors[i / c.particles.size()];  // colour-major order
            EXPECT_EQ(cell.birthRate, c.birthRate);
            EXPECT_EQ(cell.lifetime, c.config.lifetime);
            EXPECT_EQ(cell.lifetimeRange, 0.0f);
            EXPECT_EQ(cell.velocity, c.config.velocity);
            EXPECT_EQ(cell.velocityRange, c.config.velocityRange);
            EXPECT_EQ(cell.spin, c.config.spin);
            EXPECT_EQ(cell.spinRange, c.config.spinRange);
            EXPECT_EQ(cell.contentsScale, 1 / c.config.contentsScale);
            EXPECT_EQ(cell.scale, 1);
            EXPECT_EQ(cell.scaleRange, c.config.scaleRange);
            EXPECT_EQ(cell.scaleSpeed, c.config.scaleSpeed);
            EXPECT_DOUBLE_EQ(cell.emissionLongitude, pi);
            EXPECT_DOUBLE_EQ(cell.emissionRange, pi / 2);
            // Exact equality holds because nothing advances the manual clock between the start and
            // this check.
            EXPECT_EQ(cell.beginTime, currentMediaTime());
            EXPECT_EQ(cell.color, c.config.colored ? colour : Color::white());
            EXPECT_EQ(cell.contents.isEmpty(), !c.hasContents);
            if (!c.hasContents) continue;
            // 0.03 of the 390-point side: 11.7 points at the screen's scale.
            EXPECT_NEAR(cell.contents.size().width, 11.7, 1.0 / Screen::main().scale());
            // Tinted flat: the colour wherever the shape is opaque; not coloured: the heart's own.
            const Color expected = c.config.colored ? colour : Color::rgb8(0xFF, 0x2D, 0x55);
            int opaque = 0;
            for (int y = 0; y < cell.contents.pixelHeight(); ++y) {
                for (int x = 0; x < cell.contents.pixelWidth(); ++x) {
                    const Pixel p = cell.contents.pixel(x, y);
                    // Partly transparent pixels, such as those on a smoothed edge, are left out;
                    // only full alpha lets the stored channels be compared directly with the
                    // expected colour.
                    if (p.alpha < 255) continue;
                    ++opaque;
                    EXPECT_NEAR(p.red, expected.red * 255, 1);
                    EXPECT_NEAR(p.green, expected.green * 255, 1);
                    EXPECT_NEAR(p.blue, expected.blue * 255, 1);
                }
            }
            // Without this floor, an image with no opaque pixel at all would pass, since the
            // colour checks above would never run.
            EXPECT_GT(opaque, 50);
        }
    }
}

TEST_F(ConfettiViewTest, EmitsFromBeyondTheEdgeItNamesOnItsNextLayout) {
    const double pi = std::numbers::pi;
    // d = 11.7 × (0.5 + 1) = 17.55 points beyond the edge.
    struct Case {
        ConfettiAnimation animation;
        EmitterShape shape;
        Point position;
        Size size;
        // The angle for the same direction depends on the emitter shape: falling is pi from a line
        // but pi / 2 from a point, and rising is 0 from a line but 3 pi / 2 from a point.
        double longitude;
        double range;
    };
    const Case cases[] = {
        {ConfettiAnimation::fullWidthToDown, EmitterShape::line, {195, -17.55}, {390, 0}, pi, pi / 2},
        {ConfettiAnimation::fullWidthToUp, EmitterShape::line, {195, 844 + 17.55}, {390, 0}, 0, pi / 2},
        {ConfettiAnimation::centerWidthToDown, EmitterShape::point, {195, -17.55}, {0, 0}, pi / 2, pi / 4},
        {ConfettiAnimation::centerWidthToUp, EmitterShape::point, {195, 844 + 17.55}, {0, 0}, 3 * pi / 2, pi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation.id());
        auto view = phoneSizedView(c.animation, {ConfettiParticle::circle()}, ConfettiParticlesConfig());
        view->startAnimating();
        auto layer = view->emitterLayerForTesting();
        EXPECT_EQ(layer->emitterShape, c.shape);
        EXPECT_DOUBLE_EQ(layer->emitterCells().front().emissionLongitude, c.longitude);
        EXPECT_DOUBLE_EQ(layer->emitterCells().front().emissionRange, c.range);
        // The start settles the shape and the cell angles but only requests a layout; frame,
        // position and size are checked after it has run, because they depend on the view's
        // bounds.
        EXPECT_TRUE(view->needsLayout());
        view->layoutIfNeeded();
        EXPECT_EQ(layer->frame(), Rect(0, 0, 390, 844));
        EXPECT_NEAR(layer->emitterPosition.x, c.position.x, 1e-9);
        EXPECT_NEAR(layer->emitterPosition.y, c.position.y, 1e-9);
        EXPECT_EQ(layer->emitterSize, c.size);
    }
}

TEST_F(ConfettiViewTest, TheRootViewsBurstFallsSpinsAndIsGoneAfterItsLifetime) {
    auto view = phoneSizedView(ConfettiAnimation::fullWidthToDown, allShapes(), rootViewParticles());
    auto recorder = std::make_shared<Recorder>();
    view->delegate = recorder;
    view->startAnimating();
    view->layoutIfNeeded();
    auto layer = view->emitterLayerForTesting();
    clock.advance(1.0);
    view->stopAnimating();
    EXPECT_FALSE(view->isReleasesParticles());
    const auto particles = layer->particles();
    // One second at 100 a second over 24 cells is about 4.17 births a cell, so the margin of 24
    // allows each cell to be off by one.
    EXPECT_NEAR(static_cast<double>(particles.size()), 100, 24);
    for (const auto& p : particles) {
        EXPECT_GT(p.velocity.y, 0);  // down the screen, within ±45°
        EXPECT_LE(std::abs(p.velocity.x), p.velocity.y + 1e-9);
        const double speed = std::hypot(p.velocity.x, p.velocity.y);
        // The velocity of 600 varies by 200 either way. The particles are up to a second old here,
        // so the bounds also require that nothing speeds them up or slows them down in flight.
        EXPECT_GE(speed, 400 - 1e-9);
        EXPECT_LE(speed, 800 + 1e-9);
        EXPECT_GE(p.spin, 2);
        EXPECT_LE(p.spin, 6);
    }
    // Drawn over the screen: some pixels are coloured a second after the start.
    Canvas canvas(390, 844);
    view->render(canvas);
    const Bitmap frame = canvas.makeBitmap();
    int coloured = 0;
    for (int y = 0; y < 844; y += 2) {
        // Every second pixel in both directions is sampled, 195 × 422 points in all, and each one
        // with any alpha counts.
        for (int x = 0; x < 390; x += 2) coloured += frame.pixel(x, y).alpha > 0;
    }
    EXPECT_GT(coloured, 200);

    // No births after the stop; the last particles die 14 s after theirs, the layer goes at 14.5 s.
    clock.advance(13.9);
    // The clock stands at 14.9 s: particles born before 0.9 s are dead, and those from the last
    // tenth of a second before the stop are still falling.
    EXPECT_GT(layer->particleCount(), 0u);
    EXPECT_LT(layer->particleCount(), particles.size());
    clock.advance(0.2);
    EXPECT_EQ(layer->particleCount(), 0u);
    // At 15.1 s the particles are gone, but the layer stays until 15.5 s, which is 14.5 s after
    // the stop at 1 s. The end message comes with the removal, not with the last death.
    EXPECT_EQ(emitterLayers(*view).size(), 1u);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop"}));
    clock.advance(0.4);
    EXPECT_TRUE(emitterLayers(*view).empty());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop", "end"}));
}

TEST_F(ConfettiViewTest, RefusesASecondStartAndStopsByTheLayerItStarted) {
    auto view = phoneSizedView(ConfettiAnimation::fullWidthToDown, {ConfettiParticle::arc()}, ConfettiParticlesConfig());
    auto recorder = std::make_shared<Recorder>();
    view->delegate = recorder;
    view->startAnimating();
    auto first = view->emitterLayerForTesting();
    ::testing::internal::CaptureStdout();
    view->startAnimating();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Confetti - Confetti already releases. Please, call `stopAnimating` func before start new animation. "
              "For now this call don't have any effect.\n");
    EXPECT_EQ(view->emitterLayerForTesting(), first);

    // A new burst may start while the stopped one's particles still fall; the old removal takes
    // only the old layer.
    view->stopAnimating();
    clock.advance(5);
    view->startAnimating();
    auto second = view->emitterLayerForTesting();
    EXPECT_EQ(emitterLayers(*view).size(), 2u);
    // Brings the clock to 14.6 s after the first stop, just past the 14.5 s removal delay, so the
    // first layer's removal fires while the second burst is running.
    clock.advance(9.6);
    EXPECT_EQ(emitterLayers(*view), (std::vector{second}));
    EXPECT_TRUE(view->isReleasesParticles());

    // Not animated: the layer goes at once, with both messages.
    view->stopAnimating(false);
    EXPECT_TRUE(emitterLayers(*view).empty());
    // Stopped while idle: the stop message still comes.
    view->stopAnimating();
    // The first end comes after the second start because it belongs to the first burst's delayed
    // removal. The refused start adds nothing, the unanimated stop adds a stop and an end, and the
    // idle stop adds a lone stop.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop", "start", "end", "stop", "end", "stop"}));
}

TEST_F(ConfettiViewTest, ABurstWithoutCellsLeavesNoLayerBehind) {
    // Either empty list makes the product of colours and shapes zero: the first pass has shapes
    // but no colours, the second has colours but no shapes.
    for (bool noColours : {true, false}) {
        ConfettiParticlesConfig config;
        if (noColours) config.colors.clear();
        auto view = phoneSizedView(ConfettiAnimation::fullWidthToDown, noColours ? allShapes() : std::vector<ConfettiParticle>{},
                                   config);
        auto recorder = std::make_shared<Recorder>();
        view->delegate = recorder;
        view->startAnimating();
        EXPECT_TRUE(view->isReleasesParticles());
        EXPECT_TRUE(view->emitterLayerForTesting()->emitterCells().empty());
        view->stopAnimating();
        // The clock has not moved since the stop: with no particles to wait for, even an animated
        // stop removes the layer and sends the end message at once.
        EXPECT_TRUE(emitterLayers(*view).empty());
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop", "end"}));
    }
}
