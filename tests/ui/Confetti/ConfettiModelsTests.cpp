/*
 * Pins down the confetti's fixed data: names and order of the animations and particles, the
 * built-in images, and the default settings. The names and numbers are written out again here, so
 * changing one in the code means changing it here as well. The defaults test reads the global
 * configuration without setting it first, so it relies on nothing earlier in the same process
 * having changed it.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/ui/Screen.hpp"
#include "ui/Confetti/Models/ConfettiAnimation.hpp"
#include "ui/Confetti/Models/ConfettiParticle.hpp"
#include "ui/Confetti/Models/ConfettiParticlesConfig.hpp"
#include "ui/Confetti/Services/ConfettiConfiguration.hpp"

using namespace platform;
using namespace ovrix;

TEST(ConfettiModels, AnimationsAndParticlesHaveTheirNamesInOrder) {
    // Listed by raw value: row i must match the case whose underlying value is i, so reordering
    // the cases fails the test.
    const char* animations[][2] = {{"fullWidthToDown", "Full Width to Down"},
                                   {"fullWidthToUp", "Full Width to Up"},
                                   {"centerWidthToDown", "Center Width to Down"},
                                   {"centerWidthToUp", "Center Width to Up"}};
    const auto& all = ConfettiAnimation::allCases();
    // Stops the test here on another count, as the loop below uses the same index into the four
    // rows above.
    ASSERT_EQ(all.size(), 4u);
    // Goes through the type's hash and equality, so two cases that compare equal would leave fewer
    // than four.
    std::unordered_set<ConfettiAnimation> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(static_cast<int>(static_cast<ConfettiAnimation::Value>(all[i])), static_cast<int>(i));
        EXPECT_EQ(all[i].id(), animations[i][0]);
        EXPECT_EQ(all[i].debugName(), animations[i][1]);
    }

    struct Case {
        ConfettiParticle particle;
        const char* id;
        const char* debugName;
    };
    // The custom particle appears with a filled and with an empty bitmap: its names depend on its
    // kind, not on its image.
    const Case particles[] = {
        {ConfettiParticle::custom(Bitmap::filled(4, 4, Color::white())), "custom_image", "Custom Image"},
        {ConfettiParticle::custom(Bitmap()), "custom_image", "Custom Image"},
        {ConfettiParticle::arc(), "arc", "Arc"},
        {ConfettiParticle::star(), "star", "Star"},
        {ConfettiParticle::heart(), "heart", "Heart"},
        {ConfettiParticle::circle(), "circle", "Circle"},
        {ConfettiParticle::triangle(), "triangle", "Triangle"},
        {ConfettiParticle::polygon(), "polygon", "Polygon"},
    };
    for (const auto& c : particles) {
        EXPECT_EQ(c.particle.id(), c.id);
        EXPECT_EQ(c.particle.debugName(), c.debugName);
    }
}

TEST(ConfettiModels, BuiltInShapesAreTheBundlesImagesOnATransparentBackground) {
    for (auto particle : {ConfettiParticle::arc(), ConfettiParticle::star(), ConfettiParticle::heart(),
                          ConfettiParticle::circle(), ConfettiParticle::triangle(), ConfettiParticle::polygon()}) {
        SCOPED_TRACE(particle.id());
        const Bitmap image = particle.image();
        // Ends the test on a missing image, before the pixel reads below.
        ASSERT_FALSE(image.isEmpty());
        EXPECT_EQ(image.scale(), Screen::main().scale());
        EXPECT_EQ(image.pixel(0, 0).alpha, 0);  // the corners are clear: tinting fills only the shape
        EXPECT_EQ(image.pixel(image.pixelWidth() - 1, 0).alpha, 0);
        // Counts fully opaque pixels only, leaving out soft edges. More than a fifth of the image
        // must be solid, for example over 2000 pixels of 100 by 100, so a blank or nearly blank
        // image fails.
        int opaque = 0;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) opaque += image.pixel(x, y).alpha == 255;
        }
        EXPECT_GT(opaque, image.pixelWidth() * image.pixelHeight() / 5);
    }
    const Bitmap own = Bitmap::filled(3, 2, Color::white());
    // A custom image is handed back with the same pixel storage, neither copied nor redrawn.
    EXPECT_TRUE(ConfettiParticle::custom(own).image().sharesPixelsWith(own));
}

TEST(ConfettiModels, DefaultsOfTheParametersAndTheGlobalConfiguration) {
    const ConfettiParticlesConfig config;
    EXPECT_TRUE(config.colored);
    EXPECT_EQ(config.colors, (std::vector<Color>{Color::systemRed(), Color::systemPink(), Color::systemYellow(),
                                                 Color::systemTeal(), Color::systemBlue(), Color::systemGreen()}));
    EXPECT_EQ(config.birthRate, 24.0f);
    EXPECT_EQ(config.lifetime, 14.0f);
    EXPECT_EQ(config.velocity, 180);
    EXPECT_EQ(config.velocityRange, 40);
    EXPECT_EQ(config.spin, 1.75);
    EXPECT_EQ(config.spinRange, 2);
    // Compared exactly: 0.03 has no exact binary form, so this holds only while the field keeps
    // the same double; stored as a float it would differ.
    EXPECT_EQ(config.particleSideSizeFactor, 0.03);
    EXPECT_EQ(config.contentsScale, 0.5);
    EXPECT_EQ(config.scaleRange, 1.0);
    EXPECT_EQ(config.scaleSpeed, -0.05);
    // Naming one field must leave the others at their defaults, which needs the type to stay an
    // aggregate.
    const ConfettiParticlesConfig designated{.birthRate = 100};
    EXPECT_EQ(designated.birthRate, 100.0f);
    EXPECT_EQ(designated.lifetime, 14.0f);

    EXPECT_EQ(ConfettiConfiguration::animation(), ConfettiAnimation::fullWidthToDown);
    // front() on an empty list is undefined, so a wrong size ends the test first.
    ASSERT_EQ(ConfettiConfiguration::particles().size(), 1u);
    EXPECT_EQ(ConfettiConfiguration::particles().front().kind(), ConfettiParticle::Kind::arc);
}
