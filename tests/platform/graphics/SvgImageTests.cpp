/*
 * Renders small SVG documents to bitmaps and compares single pixels or whole pixel buffers with
 * what they should be. The first tests load one badge, 24 by 12 points, red on its left and blue
 * on its right. Renderings of one image object are kept and handed out again, so the tests tell a
 * kept bitmap from a new one by whether two bitmaps share pixels. The last test makes allocations
 * fail one after another and checks that a failed rendering leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/FileError.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "tests/support/memory/MallocFails.hpp"
#include "PixelProbe.hpp"

using namespace platform;

TEST(SvgImage, RendersAtAnyScale) {
    auto svg = SvgImage::load(OVRIX_FIXTURES_DIR "/graphics/badge.svg");
    EXPECT_EQ(svg.intrinsicSize(), (Size{24, 12}));
    auto image = svg.render({24, 12}, 3);
    EXPECT_EQ(image.pixelWidth(), 72);
    EXPECT_EQ(image.scale(), 3);
    // Probes are in pixels: at scale 3 the picture is 72 × 36, so (18, 18) is the middle of the
    // left half and (54, 18) the middle of the right.
    EXPECT_TRUE(pixelNear(image, 18, 18, kRed));
    EXPECT_TRUE(pixelNear(image, 54, 18, kBlue));
    EXPECT_TRUE(pixelNear(image, 37, 1, kTransparent));
}

TEST(SvgImage, ARenderingAskedForAgainIsTheKeptOneWithTheSamePixels) {
    auto svg = SvgImage::load(OVRIX_FIXTURES_DIR "/graphics/badge.svg");
    const auto fresh = [](Size size, double scale) {
        return SvgImage::load(OVRIX_FIXTURES_DIR "/graphics/badge.svg").render(size, scale);
    };
    // Sizes are compared first because std::equal is given no end for b and would read past a
    // smaller bitmap.
    const auto samePixels = [](const Bitmap& a, const Bitmap& b) {
        return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() && a.scale() == b.scale() &&
               std::equal(a.data(), a.data() + a.bytesPerRow() * a.pixelHeight(), b.data());
    };
    const auto first = svg.render({24, 12}, 3);
    const auto again = svg.render({24, 12}, 3);
    EXPECT_TRUE(again.sharesPixelsWith(first));
    EXPECT_TRUE(samePixels(again, fresh({24, 12}, 3)));

    // Another size or scale is a rendering of its own.
    for (const auto& [size, scale] : std::vector<std::pair<Size, double>>{{{24, 12}, 2}, {{48, 24}, 3}, {{24, 13}, 3}}) {
        // The cases change the scale alone, then both sides, then the height alone, so a lookup
        // that ignored one of these would return the wrong rendering here.
        const auto other = svg.render(size, scale);
        EXPECT_FALSE(other.sharesPixelsWith(first));
        EXPECT_TRUE(samePixels(other, fresh(size, scale)));
    }
    // Only the last few renderings are kept: after many sizes the first is rendered anew.
    for (int width = 30; width < 40; ++width) svg.render({static_cast<double>(width), 12}, 1);
    const auto anew = svg.render({24, 12}, 3);
    EXPECT_FALSE(anew.sharesPixelsWith(first));
    EXPECT_TRUE(samePixels(anew, first));
}

TEST(SvgImage, DrawsIntoACanvasRectangleKeepingItsAspect) {
    auto svg = SvgImage::load(OVRIX_FIXTURES_DIR "/graphics/badge.svg");
    Canvas canvas(48, 48);
    svg.draw(canvas, {0, 0, 48, 48});  // 48 × 24, centred vertically
    auto image = canvas.makeBitmap();
    // A 48 × 24 drawing centred in 48 rows leaves 12 empty above and below, so row 24 crosses its
    // middle and row 6 lies in the empty band.
    EXPECT_TRUE(pixelNear(image, 12, 24, kRed));
    EXPECT_TRUE(pixelNear(image, 12, 6, kTransparent));
}

TEST(SvgImage, BadInputIsAnError) {
    std::string junk = "<svg";
    EXPECT_THROW(SvgImage::decode({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}),
                 TypedError<GraphicsError>);
    EXPECT_THROW(SvgImage::load("/nonexistent.svg"), FileError);
}

// Each large allocation of a rendering fails in turn (the canvas's pixels, then what librsvg draws a
// group or a filter into): the rendering throws std::bad_alloc, and is not kept, or comes out whole.
TEST(SvgImage, ARenderingThatRanOutIsThrownAndNotKept) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const std::string documents[] = {
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
                <g opacity="0.5"><rect width="40" height="40" fill="#0000ff"/></g></svg>)svg",
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
                <filter id="f"><feFlood flood-color="#0000ff"/></filter>
                <rect width="40" height="40" fill="#ff0000" filter="url(#f)"/></svg>)svg",
    };
    const auto decode = [](const std::string& text) {
        return SvgImage::decode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    const auto samePixels = [](const Bitmap& a, const Bitmap& b) {
        return std::equal(a.data(), a.data() + a.bytesPerRow() * a.pixelHeight(), b.data());
    };
    // 6400 bytes, one 40 × 40 picture at four bytes a pixel: the size from which an allocation
    // counts as large.
    const std::size_t pictureBytes = 40 * 40 * 4;
    for (const std::string& document : documents) {
        const Bitmap whole = decode(document).render({40, 40});
        std::size_t thrown = 0;
        // There is no upper bound on k: the loop ends at the first round in which nothing failed,
        // when k has passed the last large allocation.
        for (std::size_t k = 1;; ++k) {
            SCOPED_TRACE(k);
            // Decoded anew each round and before failures are armed, so that the image starts with
            // no rendering kept and decoding is not what runs out.
            const SvgImage svg = decode(document);
            bool failed = false;
            try {
                // Lives only inside the try block, so the rendering after it, which must succeed,
                // has its memory back.
                const auto outOfMemory = ovrix::testing::MallocFails::atRequest(k, pictureBytes);
                const Bitmap rendered = svg.render({40, 40});
                // A failure need not end in a throw: the rendering may still come out, but then it
                // must be whole, and the next k is tried.
                failed = outOfMemory.failures() > 0;
                EXPECT_TRUE(samePixels(rendered, whole));
            } catch (const std::bad_alloc&) {
                failed = true;
                ++thrown;
            }
            if (!failed) break;
            EXPECT_TRUE(samePixels(svg.render({40, 40}), whole));  // rendered again, not kept
        }
        EXPECT_GE(thrown, 2u);  // the canvas and librsvg's own surface at least
    }
}
