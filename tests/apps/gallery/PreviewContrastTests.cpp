#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "apps/gallery/Catalogue.hpp"
#include "apps/gallery/Recorder.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/TextsOnScreen.hpp"

using namespace platform;

namespace {

// The contrast a text needs against what lies under it (the WCAG ratio for body text).
constexpr double kReadable = 4.5;
constexpr double kScale = 2;
// What lies under a text: the pixels within this many of its glyphs (1.5 points) that no glyph touches.
constexpr int kRing = 3;
// The pixels round a text may hold a little of something else (an icon's edge, the card's border):
// nine in ten of them must give the ratio.
constexpr double kWorstShare = 0.1;

double channel(std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of an opaque pixel.
double luminance(const Pixel& p) {
    return 0.2126 * channel(p.red) + 0.7152 * channel(p.green) + 0.0722 * channel(p.blue);
}

double ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

std::string hex(const Pixel& p) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", p.red, p.green, p.blue);
    return s;
}

// A disabled control's title is meant to recede (contrast rules leave inactive controls out).
const std::vector<std::pair<std::string, std::string>> kDisabledTitles{
    {"PrimaryActionButtonStyle_Previews", "Disabled"},
    {"SecondaryActionButtonStyle_Previews", "Disabled Icon"},
};

bool isDisabledTitle(std::string preview, const std::string& text) {
    if (preview.ends_with("-dark")) preview.resize(preview.size() - 5);
    return std::find(kDisabledTitles.begin(), kDisabledTitles.end(), std::pair{preview, text}) != kDisabledTitles.end();
}

struct Measure {
    double contrast = 0;
    Pixel ink, ground;
    bool coveredOver = false;  // what shows where its glyphs are is not its colour: something lies over it
};

// The text's own colour over `ground`, as it would show with nothing over it.
std::optional<Pixel> drawnOver(const ShownText& text, const Pixel& ground) {
    const auto* color = std::get_if<Color>(&text.paint);
    if (!color) return std::nullopt;  // a gradient: taken as drawn
    const double a = color->alpha * text.opacity;
    auto mix = [a](double c, std::uint8_t under) {
        return static_cast<std::uint8_t>(std::lround(a * c * 255 + (1 - a) * under));
    };
    return Pixel{mix(color->red, ground.red), mix(color->green, ground.green), mix(color->blue, ground.blue), 255};
}

bool looksLike(const Pixel& a, const Pixel& b) {
    constexpr int kTolerance = 32;
    return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance &&
           std::abs(a.blue - b.blue) <= kTolerance;
}

// The text's colour as drawn (the median of the pixels its glyphs cover whole) against the pixels round
// its glyphs, in `frame`: the ratio nine in ten of those pixels give at least.
std::optional<Measure> measure(const Bitmap& frame, const ShownText& text) {
    const int w = frame.pixelWidth(), h = frame.pixelHeight();
    const int x0 = std::max(0, static_cast<int>(std::floor(text.box.minX() * kScale)) - kRing);
    const int y0 = std::max(0, static_cast<int>(std::floor(text.box.minY() * kScale)) - kRing);
    const int x1 = std::min(w, static_cast<int>(std::ceil(text.box.maxX() * kScale)) + kRing);
    const int y1 = std::min(h, static_cast<int>(std::ceil(text.box.maxY() * kScale)) + kRing);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const int bw = x1 - x0, bh = y1 - y0;
    // The glyphs alone, on a canvas only as large as the part of the frame looked at.
    DisplayList alone;
    DisplayItem place;
    place.kind = DisplayItem::Kind::pushTransform;
    place.transform = AffineTransform::translation(-x0 / kScale, -y0 / kScale);
    alone.items().push_back(place);
    alone.items().insert(alone.items().end(), text.glyphs.items().begin(), text.glyphs.items().end());
    alone.items().push_back(DisplayItem{});  // its pop
    Canvas canvas(bw, bh, kScale);
    Renderer().render(alone, canvas);
    const Bitmap glyphs = canvas.makeBitmap();
    // Near: some glyph pixel lies within kRing (a square dilation, one direction at a time).
    std::vector<std::uint8_t> inked(bw * bh), across(bw * bh), near(bw * bh);
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) inked[y * bw + x] = glyphs.pixel(x, y).alpha > 0;
    }
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            bool any = false;
            for (int d = std::max(0, x - kRing); d <= std::min(bw - 1, x + kRing) && !any; ++d) any = inked[y * bw + d];
            across[y * bw + x] = any;
        }
    }
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            bool any = false;
            for (int d = std::max(0, y - kRing); d <= std::min(bh - 1, y + kRing) && !any; ++d) any = across[d * bw + x];
            near[y * bw + x] = any;
        }
    }
    std::vector<Pixel> ink;
    std::vector<Pixel> ground;
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            const std::uint8_t coverage = glyphs.pixel(x, y).alpha;
            if (coverage == 255) ink.push_back(frame.pixel(x0 + x, y0 + y));
            if (coverage == 0 && near[y * bw + x]) ground.push_back(frame.pixel(x0 + x, y0 + y));
        }
    }
    if (ink.empty() || ground.empty()) return std::nullopt;
    auto byLuminance = [](const Pixel& a, const Pixel& b) { return luminance(a) < luminance(b); };
    std::nth_element(ink.begin(), ink.begin() + ink.size() / 2, ink.end(), byLuminance);
    const Pixel inkPixel = ink[ink.size() / 2];
    std::nth_element(ground.begin(), ground.begin() + ground.size() / 2, ground.end(), byLuminance);
    const auto expected = drawnOver(text, ground[ground.size() / 2]);
    const double inkLuminance = luminance(inkPixel);
    auto lowerContrast = [&](const Pixel& a, const Pixel& b) {
        return ratio(inkLuminance, luminance(a)) < ratio(inkLuminance, luminance(b));
    };
    const auto worst = ground.begin() + static_cast<std::ptrdiff_t>(kWorstShare * ground.size());
    std::nth_element(ground.begin(), worst, ground.end(), lowerContrast);
    return Measure{ratio(inkLuminance, luminance(*worst)), inkPixel, *worst, expected && !looksLike(*expected, inkPixel)};
}

// Every text the previews of `scheme` show, measured; the number measured.
int expectEveryTextReads(ColorScheme scheme) {
    int measured = 0;
    for (const auto& entry : gallery::catalogue()) {
        if (!entry.designTimePreview || entry.colorScheme != scheme) continue;
        ManualClock clock;
        auto window = gallery::offscreenWindow(entry);
        const Bitmap frame = gallery::drawUntilPoster(entry, *window, clock, kScale);
        for (const ShownText& text : shownTextsWithPlaces(*window)) {
            if (isDisabledTitle(entry.name, text.text)) continue;
            const auto m = measure(frame, text);
            if (!m || m->coveredOver) continue;
            ++measured;
            EXPECT_GE(m->contrast, kReadable) << entry.name << ": \"" << text.text << "\" " << hex(m->ink) << " on "
                                              << hex(m->ground) << ", " << m->contrast << ":1";
        }
    }
    return measured;
}

}  // namespace

// Every text a preview shows reads against what lies under it, in each appearance (two suites, so
// that they run side by side): the framework's own texts and a host's plain texts in the
// framework's containers alike. A text under a veil or a card is not meant to be read then, and is
// passed over.
TEST(PreviewContrastLight, EveryTextOfEveryPreviewReads) { EXPECT_GT(expectEveryTextReads(ColorScheme::light), 60); }

TEST(PreviewContrastDark, EveryTextOfEveryPreviewReads) { EXPECT_GT(expectEveryTextReads(ColorScheme::dark), 45); }
