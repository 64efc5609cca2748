/*
 * Checks how a Track turns keyframes into a value at a given time, with times outside them, equal
 * times and an empty track.
 */
#include <gtest/gtest.h>

#include "platform/sim/Track.hpp"

using namespace platform::sim;

TEST(Track, InterpolatesBetweenKeyframesAndHoldsOutside) {
    // The earlier keyframe's interpolation rules the stretch after it. Smooth follows 3u² - 2u³:
    // at 1.5, u = 0.25 gives 0.15625.
    const Track<double> linear({{1, 10, Interpolation::linear}, {3, 20, Interpolation::linear}});
    const Track<double> smooth({{1, 10, Interpolation::smooth}, {3, 20, Interpolation::linear}});
    const Track<double> hold({{1, 10, Interpolation::hold}, {3, 20, Interpolation::linear}});
    struct Case { const Track<double>* track; double time; double expected; };
    const Case cases[] = {
        {&linear, 0, 10}, {&linear, 1, 10}, {&linear, 2, 15}, {&linear, 2.5, 17.5}, {&linear, 3, 20}, {&linear, 9, 20},
        {&smooth, 1.5, 10 + 10 * 0.15625}, {&smooth, 2, 15},
        {&hold, 2.9, 10}, {&hold, 3, 20},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(*c.track->valueAt(c.time), c.expected) << c.time;
    EXPECT_FALSE(Track<double>().valueAt(1).has_value());
}

TEST(Track, KeepsEqualTimesInTheirOrderAsAJump) {
    const Track<double> jump({{0, 1, Interpolation::linear}, {2, 5, Interpolation::linear}, {2, 9, Interpolation::linear}});
    EXPECT_DOUBLE_EQ(*jump.valueAt(1), 3);
    // Of two keyframes at one time, the later listed wins.
    EXPECT_DOUBLE_EQ(*jump.valueAt(2), 9);
}
