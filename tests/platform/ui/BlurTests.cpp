#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/graphics/BoxBlur.hpp"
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

static int worstDifference(const Bitmap& a, const Bitmap& b) {
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue),
                              std::abs(p.alpha - q.alpha)});
        }
    }
    return worst;
}

// The wide blur is computed at a reduced resolution: it stays within a few levels of the same blur at
// full resolution, on sharp edges, thin lines and small dots alike, and the tint hides even those.
TEST(Blur, WideBlurLooksLikeTheFullResolutionBlur) {
    const Size size{200, 160};
    for (double scale : {1.0, 2.0, 3.0}) {
        Canvas canvas = Canvas::ofSize(size, scale);
        canvas.fill(Path::rect({0, 0, 200, 160}), Color::white());
        canvas.fill(Path::rect({0, 0, 73, 160}), Color::black());
        canvas.fill(Path::rect({120.3, 0, 1.4, 160}), Color{1, 0, 0, 1});
        canvas.fill(Path::ellipse({150, 40, 3, 3}), Color{0, 0, 1, 1});
        canvas.fill(Path::rect({90, 100, 50, 0.7}), Color{0, 0.6, 0, 1});
        const Bitmap backdrop = canvas.makeBitmap();

        // The reference: the box blurs at full resolution.
        std::vector<std::uint8_t> pixels(backdrop.data(), backdrop.data() + backdrop.bytesPerRow() * static_cast<std::size_t>(backdrop.pixelHeight()));
        BoxBlur::apply(pixels.data(), backdrop.pixelWidth(), backdrop.pixelHeight(), static_cast<int>(backdrop.bytesPerRow()), 4,
                       BlurEffect{}.radius() * scale / 2);
        Canvas reference = Canvas::ofSize(size, scale);
        reference.drawImage(Bitmap::fromPremultipliedARGB(pixels, backdrop.pixelWidth(), backdrop.pixelHeight()), {0, 0, 200, 160});
        Canvas blurred = Canvas::ofSize(size, scale);
        blurred.drawImage(backdrop, {0, 0, 200, 160});
        blurred.blur({0, 0, 200, 160}, BlurEffect{}.radius());
        EXPECT_LE(worstDifference(blurred.makeBitmap(), reference.makeBitmap()), 2) << "scale " << scale;

        reference.fill(Path::rect({0, 0, 200, 160}), BlurEffect{}.tint());
        VisualEffectView(BlurEffect{}, {0, 0, 200, 160}).render(canvas);
        EXPECT_LE(worstDifference(canvas.makeBitmap(), reference.makeBitmap()), 1) << "scale " << scale;
    }
}

// The material's tint laid over in the blur's own pass is within a level of the blur and then the
// fill, at every scale and for both materials; a blur too narrow to reduce, or an area off whole
// pixels or cut by the clip, gets exactly the fill.
TEST(Blur, TheTintLaidOverInTheBlursPassIsTheFillWithinALevel) {
    const Size size{200, 160};
    auto backdrop = [&](Canvas& canvas) {
        canvas.fill(Path::rect({0, 0, 200, 160}), Color::white());
        canvas.fill(Path::rect({0, 0, 73, 160}), Color::black());
        canvas.fill(Path::rect({120.3, 0, 1.4, 160}), Color{1, 0, 0, 1});
        canvas.fill(Path::ellipse({150, 40, 3, 3}), Color{0, 0, 1, 1});
    };
    struct Case {
        Rect area;
        double radius;
        std::optional<Rect> clip;
        int tolerance;
    };
    const Case cases[] = {
        {{0, 0, 200, 160}, 30, std::nullopt, 1},
        {{10, 20, 150, 100}, 30, Rect{0, 0, 200, 160}, 1},
        {{0, 0, 200, 160}, 3, std::nullopt, 0},       // not reduced: the tint over each pixel
        {{10.25, 20, 150, 100}, 30, std::nullopt, 0},  // off whole pixels: filled
        {{0, 0, 200, 160}, 30, Rect{5.5, 0, 100, 160}, 0},  // cut by the clip: filled
    };
    for (const Case& c : cases) {
        for (double scale : {1.0, 2.0, 3.0}) {
            for (BlurStyle style : {BlurStyle::systemMaterialDark, BlurStyle::systemMaterialLight}) {
                SCOPED_TRACE(testing::Message() << "area x " << c.area.minX() << ", radius " << c.radius << ", scale " << scale
                                                << ", style " << static_cast<int>(style));
                const Color tint = BlurEffect{style}.tint();
                Canvas fused = Canvas::ofSize(size, scale), apart = Canvas::ofSize(size, scale);
                for (Canvas* canvas : {&fused, &apart}) {
                    backdrop(*canvas);
                    canvas->save();
                    if (c.clip) canvas->clip(Path::rect(*c.clip));
                }
                fused.blur(c.area, c.radius, tint);
                apart.blur(c.area, c.radius);
                apart.fill(Path::rect(c.area), tint);
                EXPECT_LE(worstDifference(fused.makeBitmap(), apart.makeBitmap()), c.tolerance);
            }
        }
    }
}
