#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/WindowPlacement.hpp"

using namespace platform;

namespace {

constexpr Size kPhone{390, 844};

void expectPlacement(const std::optional<WindowPlacement>& placement, const std::optional<WindowPlacement>& expected) {
    ASSERT_EQ(placement.has_value(), expected.has_value());
    if (!placement) return;
    EXPECT_EQ(placement->scale, expected->scale);
    EXPECT_EQ(placement->x, expected->x);
    EXPECT_EQ(placement->y, expected->y);
    EXPECT_EQ(placement->width, expected->width);
    EXPECT_EQ(placement->height, expected->height);
}

// A window that fits is centred in the usable area and wholly inside it; one that does not, at the
// scale asked for, has no place.
TEST(WindowPlacement, AWindowThatFitsIsCentredWhollyOnTheScreenAndOneThatDoesNotHasNoPlace) {
    struct Case {
        const char* name;
        double scale;
        Rect area;
        std::optional<WindowPlacement> expected;
    };
    const Case cases[] = {
        {"1280×1024 at 1", 1, {0, 0, 1280, 1024}, WindowPlacement{1, 445, 90, 390, 844}},
        // Pixels are whole: 471.9 × 1021.24 takes 472 × 1022.
        {"1280×1024 at 1.21", 1.21, {0, 0, 1280, 1024}, WindowPlacement{1.21, 404, 1, 472, 1022}},
        {"1280×1024 at 2", 2, {0, 0, 1280, 1024}, std::nullopt},
        {"1280×1024 at 3", 3, {0, 0, 1280, 1024}, std::nullopt},
        // A panel above: the window goes below it.
        {"under a panel", 1, {0, 30, 1280, 994}, WindowPlacement{1, 445, 105, 390, 844}},
        // The second of two screens side by side.
        {"second screen", 2, {1920, 0, 1920, 2160}, WindowPlacement{2, 2490, 236, 780, 1688}},
        {"exactly as tall", 1, {0, 0, 400, 844}, WindowPlacement{1, 5, 0, 390, 844}},
        {"a pixel short", 1, {0, 0, 400, 843}, std::nullopt},
        {"no scale", 0, {0, 0, 1280, 1024}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPlacement(WindowPlacement::at(kPhone, c.scale, c.area), c.expected);
    }
}

// A scale nobody asked for (the display's own factor) gives way to the largest scale that fits, so
// that the window stays whole; one that fits is kept.
TEST(WindowPlacement, AScaleNobodyAskedForGivesWayToTheLargestThatFits) {
    struct Case {
        const char* name;
        double scale;
        Rect area;
        std::optional<WindowPlacement> expected;
    };
    const Case cases[] = {
        {"factor 2 on 1280×1024", 2, {0, 0, 1280, 1024}, WindowPlacement{1.21, 404, 1, 472, 1022}},
        {"factor 1 on 1280×1024", 1, {0, 0, 1280, 1024}, WindowPlacement{1, 445, 90, 390, 844}},
        {"factor 2 on 3840×2160", 2, {0, 0, 3840, 2160}, WindowPlacement{2, 1530, 236, 780, 1688}},
        // Below one pixel a point, rather than a window cut off.
        {"factor 1 on 1024×768", 1, {0, 0, 1024, 768}, WindowPlacement{0.9, 336, 4, 351, 760}},
        {"a screen smaller than a hundredth", 1, {0, 0, 3, 8}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPlacement(WindowPlacement::atMost(kPhone, c.scale, c.area), c.expected);
    }
}

// The largest scale that fits is one a person can type back: whole hundredths, and a hundredth more
// no longer fits.
TEST(WindowPlacement, TheLargestScaleThatFitsIsInWholeHundredths) {
    struct Case {
        Rect area;
        double largest;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, 1.21},
        {{0, 0, 1024, 768}, 0.90},
        {{0, 0, 3840, 2160}, 2.55},
        {{0, 30, 1280, 994}, 1.17},
        // Exactly twice the window: the bound itself.
        {{0, 0, 780, 1688}, 2},
        // Not even a hundredth.
        {{0, 0, 3, 8}, 0},
        {{0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.size.width);
        SCOPED_TRACE(c.area.size.height);
        const double largest = WindowPlacement::largestScaleThatFits(kPhone, c.area);
        EXPECT_DOUBLE_EQ(largest, c.largest);
        if (largest > 0) {
            EXPECT_TRUE(WindowPlacement::at(kPhone, largest, c.area));
        }
        EXPECT_FALSE(WindowPlacement::at(kPhone, largest + 0.01, c.area));
    }
}

}  // namespace
