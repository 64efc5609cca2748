#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"

using namespace platform;
using namespace ovrix;

namespace {

// Relative luminance and contrast ratio, as WCAG 2 defines them.
double luminance(const Pixel& p) {
    auto channel = [](std::uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(p.red) + 0.7152 * channel(p.green) + 0.0722 * channel(p.blue);
}
double contrast(const Pixel& a, const Pixel& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// What is laid straight on the camera's picture is drawn in the theme's colours, which turn over with
// the appearance as the cards do; each mark still stands out from a picture of the other lightness
// than its own ink: the viewfinder (the card colour) from a black picture in light and a white one in
// the dark (at least 3:1, as for any mark that must be seen), and the cut-out's veil (the icon colour)
// dims a white picture in light and lifts a black one in the dark, each drawn in the default theme.
TEST(OverTheCamera, MarksStandOutFromAPictureOfTheOtherLightnessInEachAppearance) {
    struct Case {
        const char* what;
        AnyView mark;
        ColorScheme scheme;
        Color picture;
        Pixel pictureInk;
        Point at;
        double atLeast;
    };
    const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const Case cases[] = {
        {"viewfinder, light", ViewFinder(), ColorScheme::light, Color::black(), black, {195, 428}, 3.0},
        {"viewfinder, dark", ViewFinder(), ColorScheme::dark, Color::white(), white, {195, 428}, 3.0},
        {"cut-out veil, light", CameraCutOutOverlay(CutoutColor::black), ColorScheme::light, Color::white(), white, {8, 400}, 1.5},
        {"cut-out veil, dark", CameraCutOutOverlay(CutoutColor::black), ColorScheme::dark, Color::black(), black, {8, 400}, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeHost host(ZStack({ColorView(c.picture).ignoresSafeArea(), c.mark}).environment<ColorSchemeKey>(c.scheme),
                      {390, 844}, 1, {47, 0, 34, 0});
        const Bitmap frame = host.render();
        const Pixel shown = frame.pixel(static_cast<int>(c.at.x), static_cast<int>(c.at.y));
        EXPECT_GE(contrast(shown, c.pictureInk), c.atLeast)
            << "drawn " << int(shown.red) << "," << int(shown.green) << "," << int(shown.blue);
    }
}
