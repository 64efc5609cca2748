#include <gtest/gtest.h>

#include "platform/foundation/FileError.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "PixelProbe.hpp"

using namespace platform;

TEST(SvgImage, RendersAtAnyScale) {
    auto svg = SvgImage::load(OVRIX_FIXTURES_DIR "/graphics/badge.svg");
    EXPECT_EQ(svg.intrinsicSize(), (Size{24, 12}));
    auto image = svg.render({24, 12}, 3);
    EXPECT_EQ(image.pixelWidth(), 72);
    EXPECT_EQ(image.scale(), 3);
    EXPECT_TRUE(pixelNear(image, 18, 18, kRed));
    EXPECT_TRUE(pixelNear(image, 54, 18, kBlue));
    EXPECT_TRUE(pixelNear(image, 37, 1, kTransparent));
}

TEST(SvgImage, DrawsIntoACanvasRectangleKeepingItsAspect) {
    auto svg = SvgImage::load(OVRIX_FIXTURES_DIR "/graphics/badge.svg");
    Canvas canvas(48, 48);
    svg.draw(canvas, {0, 0, 48, 48});  // 48 × 24, centred vertically
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 12, 24, kRed));
    EXPECT_TRUE(pixelNear(image, 12, 6, kTransparent));
}

TEST(SvgImage, BadInputIsAnError) {
    std::string junk = "<svg";
    EXPECT_THROW(SvgImage::decode({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}),
                 TypedError<GraphicsError>);
    EXPECT_THROW(SvgImage::load("/nonexistent.svg"), FileError);
}
