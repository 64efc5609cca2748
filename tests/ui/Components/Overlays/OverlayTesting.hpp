#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix::testing {

// A theme of plain colours that tell the overlays' parts apart in what is drawn.
inline const platform::Color kSuccess = platform::Color::rgb8(0, 160, 60);
inline const platform::Color kError = platform::Color::rgb8(210, 30, 0);
inline const platform::Color kIcon = platform::Color::rgb8(20, 0, 180);
inline const platform::Color kBackground = platform::Color::rgb8(250, 240, 20);
inline const platform::Color kOverlay = platform::Color::rgb8(0, 0, 0, 0.4);
inline OvrixThemeConfiguration overlayTheme() {
    return OvrixThemeConfiguration({.successColor = kSuccess, .errorColor = kError, .primaryIconColor = kIcon,
                                    .overlayColor = kOverlay, .backgroundColor = kBackground});
}

// The two windows the overlays are laid out in: a phone with its status bar and home indicator, and
// a small window without unsafe areas.
struct TestWindow {
    std::string name;
    platform::Size size;
    platform::EdgeInsets safeArea;
};
inline const std::vector<TestWindow> kWindows{{"phone", {390, 844}, {47, 0, 34, 0}}, {"small window", {320, 240}, {}}};

// `view`, in the overlay theme, laid out in each of the windows: the tree dump of each, in order.
inline void expectDumps(const platform::AnyView& view, const std::vector<std::string>& dumps) {
    ASSERT_EQ(dumps.size(), kWindows.size());
    for (std::size_t i = 0; i < kWindows.size(); ++i) {
        SCOPED_TRACE(kWindows[i].name);
        platform::TreeHost host(applyTheme(view, overlayTheme()), kWindows[i].size, 1, kWindows[i].safeArea);
        EXPECT_EQ(host.dump(), dumps[i]);
    }
}

// An opaque picture in which neighbouring pixels differ, to see that it shows through unchanged.
inline platform::Bitmap pattern(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);  // B, G, R, A
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = static_cast<std::uint8_t>(x % 256);
            p[3] = 255;
        }
    }
    return platform::Bitmap::fromPremultipliedARGB(std::move(bytes), width, height);
}

// `view` over the pattern, which fills the window (unsafe areas included) pixel for pixel at scale 1.
inline platform::AnyView overPattern(const platform::AnyView& view, platform::Size size) {
    const auto under = pattern(static_cast<int>(size.width), static_cast<int>(size.height));
    return platform::ZStack({platform::Image(under).resizable().ignoresSafeArea(), view});
}

// A premultiplied colour: what a stack of translucent fills leaves before it meets what is beneath.
struct Ink {
    double red = 0, green = 0, blue = 0, alpha = 0;
    // `color` at `opacity` drawn over this ink.
    Ink under(const platform::Color& color, double opacity) const {
        const double a = color.alpha * opacity;
        return {color.red * a + red * (1 - a), color.green * a + green * (1 - a), color.blue * a + blue * (1 - a),
                a + alpha * (1 - a)};
    }
    // This ink drawn over an opaque pixel.
    platform::Pixel over(const platform::Pixel& p) const {
        auto channel = [this](double ink, std::uint8_t beneath) {
            return static_cast<std::uint8_t>(std::lround(255 * ink + beneath * (1 - alpha)));
        };
        return {channel(red, p.red), channel(green, p.green), channel(blue, p.blue), 255};
    }
    // This ink alone, unpremultiplied as a Bitmap reads it.
    platform::Pixel alone() const {
        if (alpha <= 0) return {};
        auto channel = [this](double ink) { return static_cast<std::uint8_t>(std::lround(255 * ink / alpha)); };
        return {channel(red), channel(green), channel(blue), static_cast<std::uint8_t>(std::lround(255 * alpha))};
    }
};

inline bool near(const platform::Pixel& a, const platform::Pixel& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

inline std::string describe(const platform::Pixel& p) {
    return "rgba(" + std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue) + "," +
           std::to_string(p.alpha) + ")";
}

// How far `p` lies outside the rounded rectangle (negative inside).
inline double outside(platform::Point p, const platform::Rect& rect, double radius) {
    const double qx = std::abs(p.x - rect.midX()) - (rect.width() / 2 - radius);
    const double qy = std::abs(p.y - rect.midY()) - (rect.height() / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Where slanted hatch stripes lie: stripes `spacing` wide and `spacing` apart laid from x = `left`,
// then turned by `degrees` (clockwise on screen) about `centre`. Gives how deep `p` lies in a stripe
// (positive) or in a gap (negative), in points.
inline double stripeDepth(platform::Point p, double left, platform::Point centre, double degrees, double spacing = 12) {
    const double t = degrees * M_PI / 180;
    // Back to where the point was before the turn.
    const double x = centre.x + std::cos(t) * (p.x - centre.x) + std::sin(t) * (p.y - centre.y);
    double phase = std::fmod(x - left, 2 * spacing);
    if (phase < 0) phase += 2 * spacing;
    return phase < spacing ? std::min(phase, spacing - phase) : -std::min(phase - spacing, 2 * spacing - phase);
}

}  // namespace ovrix::testing
