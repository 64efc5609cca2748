/*
 * Draws a blur over black and white stripes, reads pixels back from the rendered bitmap and checks
 * both the smoothing and the tint of each style. A second test swaps the style under a live host
 * and checks that the platform view made first is kept and updated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Components/Blurs/BlurView.hpp"

using namespace platform;
using namespace ovrix;

namespace {

// Black and white columns 10 points wide across a 300 × 300 screen, a 200 × 200 blur in the middle.
AnyView overStripes(BlurView blur, bool striped = true) {
    // Thirty columns share 300 points, 10 each with no spacing. Unstriped, the same tree is plain
    // white, which shows the tint alone.
    std::vector<AnyView> columns;
    for (int i = 0; i < 30; ++i) columns.push_back(ColorView(striped && i % 2 == 0 ? Color::black() : Color::white()));
    return ZStack({HStack(0.0, columns), blur.frame(200, 200)});
}

// The start values are the wrong way round on purpose, so the first pixel read replaces both.
struct Levels {
    int lowest = 255;
    int highest = 0;
};

// The red levels over the middle 100 × 100 points of the blur.
Levels middleLevels(const Bitmap& frame) {
    // The blur covers 50 to 250 on both axes, so the sampled square stays 50 points clear of its
    // edges, where outside pixels could mix in. The stripes run vertically, so rows may be skipped
    // but columns may not.
    Levels l;
    for (int y = 100; y < 200; y += 3) {
        for (int x = 100; x < 200; ++x) {
            l.lowest = std::min<int>(l.lowest, frame.pixel(x, y).red);
            l.highest = std::max<int>(l.highest, frame.pixel(x, y).red);
        }
    }
    return l;
}

}  // namespace

TEST(BlurView, BlursWhatIsDrawnBeneathItAndTintsItInItsStyle) {
    struct Case {
        std::string name;
        BlurStyle style;
        ColorScheme scheme;
        bool striped;
        int level;  // the tint over the blurred stripes (grey 127.5) or over white
    };
    // Light material gives 210 over grey 127.5 and 246 over white 255: a difference of 127.5
    // beneath leaves 36 on top, so a little over a quarter of the backdrop shows through. The dark
    // style gives 56 in either appearance, while the system material follows the scheme.
    const std::vector<Case> cases{
        {"system material over stripes", BlurStyle::systemMaterial, ColorScheme::light, true, 210},
        {"system material over white", BlurStyle::systemMaterial, ColorScheme::light, false, 246},
        {"dark material", BlurStyle::systemMaterialDark, ColorScheme::light, true, 56},
        {"system material in the dark appearance", BlurStyle::systemMaterial, ColorScheme::dark, true, 56},
        {"dark material in the dark appearance", BlurStyle::systemMaterialDark, ColorScheme::dark, true, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeHost host(overStripes(BlurView(c.style), c.striped).environment<ColorSchemeKey>(c.scheme), {300, 300});
        const Bitmap frame = host.render();
        const Levels middle = middleLevels(frame);
        EXPECT_NEAR(middle.lowest, c.level, 3);
        EXPECT_NEAR(middle.highest, c.level, 3);  // the stripes are gone
        // Outside the blur the stripes are as drawn.
        EXPECT_EQ(frame.pixel(5, 150).red, c.striped ? 0 : 255);
        // x = 15 lies in the second column, which is white with or without stripes.
        EXPECT_EQ(frame.pixel(15, 150).red, 255);
    }
}

TEST(BlurView, AChangedStyleGoesToTheViewMadeFirst) {
    TreeHost host(overStripes(BlurView()), {300, 300});
    host.update();
    Node* node = host.findName("ViewRepresentable");
    ASSERT_NE(node, nullptr);
    auto made = BlurView::viewOf(*node);
    ASSERT_TRUE(made->effect.has_value());
    EXPECT_EQ(made->effect->style, BlurStyle::systemMaterial);

    // The new root has the same structure, so the host can match it to the existing nodes and
    // update them.
    host.setRootView(overStripes(BlurView(BlurStyle::systemMaterialDark)));
    host.update();
    // Compares identity, not content: a view made anew with the right style would fail here.
    EXPECT_EQ(BlurView::viewOf(*host.findName("ViewRepresentable")), made);
    EXPECT_EQ(made->effect->style, BlurStyle::systemMaterialDark);
    EXPECT_NEAR(middleLevels(host.render()).lowest, 56, 3);
}
