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

// The camera's picture is the same in both appearances, so what is laid straight on it keeps its
// contrast with it in the dark: the viewfinder's ink on a black picture (at least 3:1, as for any mark
// that must be seen), and the cut-out's veil on a white one (it must dim the picture as it does in
// light, not haze it), each drawn in the default theme.
TEST(OverTheCamera, MarksKeepTheirContrastWithThePictureInTheDarkAppearance) {
    struct Case {
        const char* what;
        AnyView mark;
        Color picture;
        Pixel pictureInk;
        Point at;
        double atLeast;
    };
    const Case cases[] = {
        {"viewfinder", ViewFinder(), Color::black(), {0, 0, 0, 255}, {195, 428}, 3.0},
        {"cut-out veil", CameraCutOutOverlay(CutoutColor::black), Color::white(), {255, 255, 255, 255}, {8, 400}, 1.5},
    };
    for (const Case& c : cases) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(std::string(c.what) + (scheme == ColorScheme::dark ? ", dark" : ", light"));
            TreeHost host(ZStack({ColorView(c.picture).ignoresSafeArea(), c.mark}).environment<ColorSchemeKey>(scheme),
                               {390, 844}, 1, {47, 0, 34, 0});
            const Bitmap frame = host.render();
            const Pixel shown = frame.pixel(static_cast<int>(c.at.x), static_cast<int>(c.at.y));
            EXPECT_GE(contrast(shown, c.pictureInk), c.atLeast)
                << "drawn " << int(shown.red) << "," << int(shown.green) << "," << int(shown.blue);
        }
    }
}
