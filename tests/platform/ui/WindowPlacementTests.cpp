#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/WindowPlacement.hpp"

using namespace platform;

namespace {

constexpr Size kPhone{390, 844};
// What openbox adds around a window (its title bar above), and icewm (thicker borders).
constexpr WindowPlacement::Frame kOpenbox{1, 1, 20, 1};
constexpr WindowPlacement::Frame kIcewm{5, 5, 24, 5};

void expectPlacement(const std::optional<WindowPlacement>& placement, const std::optional<WindowPlacement>& expected) {
    ASSERT_EQ(placement.has_value(), expected.has_value());
    if (!placement) return;
    EXPECT_EQ(placement->scale, expected->scale);
    EXPECT_EQ(placement->x, expected->x);
    EXPECT_EQ(placement->y, expected->y);
    EXPECT_EQ(placement->width, expected->width);
    EXPECT_EQ(placement->height, expected->height);
    EXPECT_EQ(placement->frame, expected->frame);
}

// A window that fits is centred in the usable area and wholly inside it, with the frame its window
// manager adds; one that does not, at the scale asked for, has no place.
TEST(WindowPlacement, AWindowThatFitsIsCentredWhollyOnTheScreenAndOneThatDoesNotHasNoPlace) {
    struct Case {
        const char* name;
        double scale;
        Rect area;
        std::optional<WindowPlacement> expected;
        WindowPlacement::Frame frame{};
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
        // The frame is centred, the window in it: 392 × 865 from (444, 79), the window 1 and 20 in.
        {"in openbox's frame at 1", 1, {0, 0, 1280, 1024}, WindowPlacement{1, 445, 99, 390, 844, kOpenbox}, kOpenbox},
        // 472 × 1022 fits the screen alone, not with a title bar above it.
        {"in openbox's frame at 1.21", 1.21, {0, 0, 1280, 1024}, std::nullopt, kOpenbox},
        {"in openbox's frame at 1.18", 1.18, {0, 0, 1280, 1024}, WindowPlacement{1.18, 409, 23, 461, 996, kOpenbox}, kOpenbox},
        // Above a taskbar, in the area a window manager publishes.
        {"in icewm's frame above its taskbar", 0.84, {0, 0, 1366, 742},
         WindowPlacement{0.84, 519, 26, 328, 709, kIcewm}, kIcewm},
        {"frame and window exactly as tall", 1, {0, 0, 400, 844 + 21}, WindowPlacement{1, 5, 20, 390, 844, kOpenbox}, kOpenbox},
        {"frame and window a pixel too tall", 1, {0, 0, 400, 844 + 20}, std::nullopt, kOpenbox},
        {"frame and window a pixel too wide", 1, {0, 0, 391, 1024}, std::nullopt, kOpenbox},
        {"a frame larger than the screen", 1, {0, 0, 1280, 1024}, std::nullopt, {0, 0, 2000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPlacement(WindowPlacement::at(kPhone, c.scale, c.area, c.frame), c.expected);
    }
}

// A scale nobody asked for (the display's own factor) gives way to the largest scale that fits, so
// that the window with its frame stays whole; one that fits is kept.
TEST(WindowPlacement, AScaleNobodyAskedForGivesWayToTheLargestThatFits) {
    struct Case {
        const char* name;
        double scale;
        Rect area;
        std::optional<WindowPlacement> expected;
        WindowPlacement::Frame frame{};
    };
    const Case cases[] = {
        {"factor 2 on 1280×1024", 2, {0, 0, 1280, 1024}, WindowPlacement{1.21, 404, 1, 472, 1022}},
        {"factor 1 on 1280×1024", 1, {0, 0, 1280, 1024}, WindowPlacement{1, 445, 90, 390, 844}},
        {"factor 2 on 3840×2160", 2, {0, 0, 3840, 2160}, WindowPlacement{2, 1530, 236, 780, 1688}},
        // Below one pixel a point, rather than a window cut off.
        {"factor 1 on 1024×768", 1, {0, 0, 1024, 768}, WindowPlacement{0.9, 336, 4, 351, 760}},
        {"a screen smaller than a hundredth", 1, {0, 0, 3, 8}, std::nullopt},
        // 0.9 fills 1366 × 768 but for the title bar: 0.88 leaves room for it.
        {"factor 1 on 1366×768 in openbox's frame", 1, {0, 0, 1366, 768}, WindowPlacement{0.88, 511, 22, 344, 743, kOpenbox}, kOpenbox},
        {"factor 2 on 1280×1024 in openbox's frame", 2, {0, 0, 1280, 1024}, WindowPlacement{1.18, 409, 23, 461, 996, kOpenbox}, kOpenbox},
        {"a frame that leaves no room", 1, {0, 0, 1366, 768}, std::nullopt, {0, 0, 768, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPlacement(WindowPlacement::atMost(kPhone, c.scale, c.area, c.frame), c.expected);
    }
}

// The largest scale that fits is one a person can type back: whole hundredths, and a hundredth more
// no longer fits.
TEST(WindowPlacement, TheLargestScaleThatFitsIsInWholeHundredths) {
    struct Case {
        Rect area;
        double largest;
        WindowPlacement::Frame frame{};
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
        // In a frame: 1.21 without one, 1.18 with openbox's title bar.
        {{0, 0, 1280, 1024}, 1.18, kOpenbox},
        {{0, 0, 1366, 742}, 0.84, kIcewm},
        {{0, 0, 780 + 2, 1688 + 21}, 2, kOpenbox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.size.width);
        SCOPED_TRACE(c.area.size.height);
        const double largest = WindowPlacement::largestScaleThatFits(kPhone, c.area, c.frame);
        EXPECT_DOUBLE_EQ(largest, c.largest);
        if (largest > 0) {
            EXPECT_TRUE(WindowPlacement::at(kPhone, largest, c.area, c.frame));
        }
        EXPECT_FALSE(WindowPlacement::at(kPhone, largest + 0.01, c.area, c.frame));
    }
}

}  // namespace
