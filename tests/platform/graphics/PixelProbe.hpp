/*
 * Lets a test check one drawn pixel inside EXPECT_TRUE or ASSERT_TRUE and, when it differs, print
 * both colours, with a few plain colours to compare against.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/Bitmap.hpp"

// Compares one pixel with an expected colour, component by component within a tolerance.
inline ::testing::AssertionResult pixelNear(const platform::Bitmap& image, int x, int y, platform::Pixel expected,
                                            int tolerance = 2) {
    platform::Pixel p = image.pixel(x, y);
    // The bound is inclusive: at the default of 2, 253 passes for 255 and 252 fails; 0 demands
    // equality.
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(p.red, expected.red) && near(p.green, expected.green) && near(p.blue, expected.blue) &&
        near(p.alpha, expected.alpha)) {
        return ::testing::AssertionSuccess();
    }
    // The casts make the components print as numbers; a byte-sized one would be streamed as a
    // character.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p.red) << "," << int(p.green)
                                         << "," << int(p.blue) << "," << int(p.alpha) << ", expected "
                                         << int(expected.red) << "," << int(expected.green) << ","
                                         << int(expected.blue) << "," << int(expected.alpha);
}

// Colour counts at alpha 0 too, so a clear pixel must be near zero in all four components.
constexpr platform::Pixel kTransparent{0, 0, 0, 0};
constexpr platform::Pixel kRed{255, 0, 0, 255};
constexpr platform::Pixel kBlue{0, 0, 255, 255};
constexpr platform::Pixel kWhite{255, 255, 255, 255};
constexpr platform::Pixel kBlack{0, 0, 0, 255};
