#include <gtest/gtest.h>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/VisualEffectView.hpp"

using namespace platform;

namespace {

// A black left half and a white right half, with a blur view over the middle.
Bitmap renderOver(std::optional<BlurEffect> effect) {
    auto root = std::make_shared<PlatformView>(Rect{0, 0, 200, 100});
    root->backgroundColor = Color::white();
    auto black = std::make_shared<PlatformView>(Rect{0, 0, 100, 100});
    black->backgroundColor = Color::black();
    root->addSubview(black);
    root->addSubview(std::make_shared<VisualEffectView>(effect, Rect{50, 0, 100, 100}));
    Canvas canvas(200, 100);
    root->render(canvas);
    return canvas.makeBitmap();
}

}  // namespace

TEST(Blur, BlursAndTintsOnlyWhatLiesBehindIt) {
    Bitmap plain = renderOver(std::nullopt);
    EXPECT_EQ(plain.pixel(98, 50).red, 0);
    for (BlurStyle style : {BlurStyle::systemMaterialDark, BlurStyle::systemMaterialLight}) {
        Bitmap b = renderOver(BlurEffect{style});
        const int nearEdgeBlack = b.pixel(97, 50).red;
        const int nearEdgeWhite = b.pixel(103, 50).red;
        EXPECT_GT(nearEdgeBlack, 0);  // white bled into black across the edge
        EXPECT_GT(nearEdgeWhite, nearEdgeBlack);
        EXPECT_EQ(b.pixel(20, 50), plain.pixel(20, 50));    // outside: untouched
        EXPECT_EQ(b.pixel(180, 50), plain.pixel(180, 50));
    }
    // The dark material darkens what it covers, the light one lightens it.
    EXPECT_LT(renderOver(BlurEffect{BlurStyle::systemMaterialDark}).pixel(140, 50).red,
              renderOver(BlurEffect{BlurStyle::systemMaterialLight}).pixel(140, 50).red);
    EXPECT_GT(renderOver(BlurEffect{BlurStyle::systemMaterialLight}).pixel(60, 50).red, 100);
}
