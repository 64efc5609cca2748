/*
 * Checks the particle emitter by numbers worked out beforehand: how many particles are in flight
 * at a moment, where and how fast they start, and which pixels they paint. Each test makes a
 * ManualClock first, then its layers, gives them cells and moves the clock on, so no test waits in
 * real time. The layers catch up with the clock when they are read or drawn. Times are mostly
 * picked between two births, so that rounding cannot tip a count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/EmitterLayer.hpp"

using namespace platform;

namespace {

// The speed of 100 is a plain default for tests that only count; those that look at a fixed place
// set it to 0 afterwards.
EmitterCell cell(float birthRate, float lifetime) {
    EmitterCell c;
    c.birthRate = birthRate;
    c.lifetime = lifetime;
    c.velocity = 100;
    return c;
}

}  // namespace

TEST(Emitter, ParticleCountFollowsBirthRateTimesLifetime) {
    struct Case {
        float birthRate;
        float lifetime;
        int cells;
    };
    // The default confetti (36 cells of 24/36 per second, 14 s) and the root view's burst (24 cells).
    for (Case c : {Case{10, 2, 1}, Case{24.0f / 36.0f, 14, 36}, Case{100.0f / 24.0f, 1, 24}, Case{3, 0.5f, 2}}) {
        ManualClock clock;
        auto layer = std::make_shared<EmitterLayer>();
        layer->setEmitterCells(std::vector<EmitterCell>(static_cast<std::size_t>(c.cells), cell(c.birthRate, c.lifetime)));
        // After one lifetime deaths balance births, so three lifetimes are well into the steady
        // state. The extra 0.013 s keeps the reading off a birth or death: at 10 a second for 2 s,
        // the births at 4.1 to 6.0 s are alive at 6.013 s, which is 20.
        clock.advance(c.lifetime * 3 + 0.013);
        const double expected = static_cast<double>(c.birthRate) * c.lifetime * c.cells;
        // One particle of slack per cell, because rate times lifetime need not be whole: 3 × 0.5
        // is 1.5, so such a cell holds one or two depending on the moment.
        EXPECT_NEAR(static_cast<double>(layer->particleCount()), expected, c.cells) << c.birthRate << " x " << c.lifetime;
    }
}

TEST(Emitter, CountDoesNotDependOnHowOftenTheClockIsRead) {
    ManualClock clock;
    auto often = std::make_shared<EmitterLayer>();
    auto once = std::make_shared<EmitterLayer>();
    often->setEmitterCells({cell(10, 2)});
    once->setEmitterCells({cell(10, 2)});
    // 505 steps end at 5.05 s, midway between two births, so the rounding summed up over the steps
    // cannot change the count. Alive then are the births from 3.1 to 5.0 s.
    for (int i = 0; i < 505; ++i) {
        clock.advance(0.01);
        often->advance();
    }
    EXPECT_EQ(often->particleCount(), 20u);
    // This layer is first read here, so it has to work through five seconds of births and deaths
    // in one go.
    EXPECT_EQ(once->particleCount(), 20u);
}

TEST(Emitter, LayerLifetimeZeroStopsBirthsWhileParticlesInFlightLiveOn) {
    ManualClock clock;
    auto layer = std::make_shared<EmitterLayer>();
    layer->setEmitterCells({cell(10, 2)});
    // Births come at 0.1, 0.2 … 1.0 s, so ten have happened and the next is 0.05 s away.
    clock.advance(1.05);
    EXPECT_EQ(layer->particleCount(), 10u);
    layer->setLifetime(0);
    clock.advance(1.1);
    EXPECT_EQ(layer->particleCount(), 10u - 1u);  // the first (born at 0.1 s) died at 2.1 s
    // With births stopped the layer must still ask for frames, or the last particles would freeze
    // on screen.
    EXPECT_TRUE(layer->isAnimating());
    // Now at 3.15 s; the last particle, born at 1.0 s, died at 3.0 s.
    clock.advance(1.0);
    EXPECT_EQ(layer->particleCount(), 0u);
    EXPECT_FALSE(layer->isAnimating());
}

TEST(Emitter, LongitudeOfPiSendsParticlesDownAndTheLineSpreadsThem) {
    ManualClock clock;
    auto layer = std::make_shared<EmitterLayer>();
    layer->emitterShape = EmitterShape::line;
    // The line is centred on this position, so a width of 390 makes it run from 0 to 390.
    layer->emitterPosition = {195, -17.55};
    layer->emitterSize = {390, 0};
    EmitterCell c = cell(50, 10);
    c.emissionLongitude = std::numbers::pi;
    // The range is the whole opening of the cone: π/2 leaves 45° on either side of the longitude.
    c.emissionRange = std::numbers::pi / 2;
    layer->setEmitterCells({c});
    // A fixed seed makes the spread checked below the same on each run.
    layer->setSeed(42);
    clock.advance(2);
    const auto particles = layer->particles();
    // 50 a second for 2 s, and with a lifetime of 10 s none has died yet.
    ASSERT_EQ(particles.size(), 100u);
    double minX = 1e9, maxX = -1e9;
    for (const auto& p : particles) {
        EXPECT_GT(p.velocity.y, 0);                                 // down the screen
        EXPECT_LE(std::abs(p.velocity.x), p.velocity.y + 1e-9);    // within ±45°
        EXPECT_DOUBLE_EQ(p.start.y, -17.55);
        minX = std::min(minX, p.start.x);
        maxX = std::max(maxX, p.start.x);
    }
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, 390);
    EXPECT_GT(maxX - minX, 300);
}

TEST(Emitter, SameSeedGivesTheSameParticles) {
    ManualClock clock;
    auto a = std::make_shared<EmitterLayer>();
    auto b = std::make_shared<EmitterLayer>();
    EmitterCell c = cell(20, 5);
    // The ranges are what bring the random numbers in; without them the particles would match
    // whatever the seed.
    c.velocityRange = 50;
    c.spinRange = 2;
    c.emissionRange = 1;
    for (auto& layer : {a, b}) {
        layer->setSeed(7);
        layer->setEmitterCells({c});
    }
    clock.advance(1);
    // Equal sizes are required first because the loop indexes both lists by the size of one.
    ASSERT_EQ(a->particles().size(), b->particles().size());
    for (std::size_t i = 0; i < a->particles().size(); ++i) {
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
        EXPECT_EQ(a->particles()[i].spin, b->particles()[i].spin);
    }
}

TEST(Emitter, DrawsContentsAtTheParticleSizeAndPlace) {
    ManualClock clock;
    auto layer = std::make_shared<EmitterLayer>();
    layer->setFrame({0, 0, 100, 100});
    layer->emitterPosition = {50, 50};
    EmitterCell c = cell(1, 10);
    c.velocity = 0;
    c.contents = Bitmap::filled(20, 20, Color{1, 0, 0, 1});
    c.contentsScale = 2;  // 20 pixels are 10 points
    c.scale = 2;          // ... drawn twice as large
    layer->setEmitterCells({c});
    // One birth a second gives a single particle by now, and at speed 0 it stays at the centre.
    clock.advance(1.5);
    Canvas canvas(100, 100);
    layer->render(canvas);
    Bitmap b = canvas.makeBitmap();
    EXPECT_EQ(b.pixel(50, 50), (Pixel{255, 0, 0, 255}));
    // The 20-point square spans 40…60, so 41 is just inside its edge and 38 just outside.
    EXPECT_EQ(b.pixel(41, 50), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(38, 50).alpha, 0);
}

TEST(Emitter, ColourMultipliesTheContentsKeepingTheirShadingAndAlpha) {
    // Contents of two shades: an opaque left half and a half-transparent right half.
    const int size = 20;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* px = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
            const bool left = x < size / 2;
            // Premultiplied B, G, R, A: left (200, 100, 50) opaque; right (100, 200, 40) at alpha 128.
            const std::uint8_t bgra[4] = {50, 100, 200, 255};
            // Stored colours are already multiplied by alpha: 200 × 128 / 255 is about 100, so the
            // green byte is 100 here while the pixel reads back as 200.
            const std::uint8_t half[4] = {20, 100, 50, 128};
            std::copy_n(left ? bgra : half, 4, px);
        }
    }
    const Bitmap contents = Bitmap::fromPremultipliedARGB(pixels, size, size);
    struct Case {
        Color color;
        Pixel left;
        Pixel right;
    };
    // Each channel is multiplied on its own, and the colour's alpha scales only the alpha read
    // back: half alpha turns 128 into 64 and leaves (100, 200, 40) as it was.
    for (const Case& c : {Case{Color::white(), {200, 100, 50, 255}, {100, 200, 40, 128}},
                          Case{Color{1, 1, 1, 0.5}, {200, 100, 50, 128}, {100, 200, 40, 64}},
                          Case{Color{1, 0.5, 0, 1}, {200, 50, 0, 255}, {100, 100, 0, 128}},
                          Case{Color{0.5, 0.5, 0.5, 1}, {100, 50, 25, 255}, {50, 100, 20, 128}}}) {
        ManualClock clock;
        auto layer = std::make_shared<EmitterLayer>();
        layer->setFrame({0, 0, 100, 100});
        layer->emitterPosition = {50, 50};
        EmitterCell e = cell(1, 10);
        e.velocity = 0;
        e.contents = contents;
        e.color = c.color;
        layer->setEmitterCells({e});
        clock.advance(1.5);
        Canvas canvas(100, 100);
        layer->render(canvas);
        const Bitmap b = canvas.makeBitmap();
        // The contents lie around x = 50 with their two halves meeting there, so 44 and 56 each
        // sample one shade away from the seam.
        for (auto [x, expected] : {std::pair{44, c.left}, std::pair{56, c.right}}) {
            const Pixel got = b.pixel(x, 50);
            // At alpha 64 one stored step is worth about four levels of the colour read back, so
            // rounding alone can move a channel by two.
            EXPECT_NEAR(got.red, expected.red, 2) << x;
            EXPECT_NEAR(got.green, expected.green, 2) << x;
            EXPECT_NEAR(got.blue, expected.blue, 2) << x;
            EXPECT_NEAR(got.alpha, expected.alpha, 1) << x;
        }
    }
}

TEST(Emitter, CellsOfOneRateBirthOutOfStep) {
    // Twenty-four equal cells, as a confetti burst of four colours and six shapes: their births are
    // spread over each interval instead of coming all at once.
    ManualClock clock;
    auto layer = std::make_shared<EmitterLayer>();
    layer->setEmitterCells(std::vector<EmitterCell>(24, cell(100.0f / 24.0f, 10)));
    const double interval = 24.0 / 100.0;
    int most = 0;
    std::size_t before = 0;
    for (int step = 1; step <= 40; ++step) {
        clock.advance(interval / 8);
        const std::size_t now = layer->particleCount();
        // No particle dies within these 1.2 s of a 10 s lifetime, so the count only grows and the
        // difference is the births of this step.
        most = std::max(most, static_cast<int>(now - before));
        before = now;
    }
    EXPECT_NEAR(static_cast<double>(before), 24 * 5, 2);  // five intervals: about five births a cell
    // Evenly spread, 24 births over eight steps are three a step; in step they would come as 24 at
    // once.
    EXPECT_LE(most, 4);           // at most a few in any eighth of an interval
}
