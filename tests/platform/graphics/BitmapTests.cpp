#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/GraphicsError.hpp"

using namespace platform;

TEST(Bitmap, FromCameraBGRAWithPaddedRows) {
    // 2 × 2 pixels, 12-byte rows; one pixel half transparent.
    std::vector<std::uint8_t> bgra = {10, 20, 30, 255, 0, 0, 255, 128, 0, 0, 0, 0,
                                      1, 2, 3, 255,    4, 5, 6, 255,     0, 0, 0, 0};
    auto b = Bitmap::fromBGRA(bgra.data(), 2, 2, 12, 2.0);
    EXPECT_EQ(b.size(), (Size{1, 1}));
    EXPECT_EQ(b.pixel(0, 0), (Pixel{30, 20, 10, 255}));
    EXPECT_EQ(b.pixel(1, 0).red, 255);
    EXPECT_EQ(b.pixel(1, 0).alpha, 128);
    EXPECT_EQ(b.pixel(1, 1), (Pixel{6, 5, 4, 255}));
    EXPECT_FALSE(b.isOpaque());
    EXPECT_THROW(b.pixel(2, 0), TypedError<GraphicsError>);
    EXPECT_THROW(Bitmap::fromBGRA(bgra.data(), 4, 2, 12), TypedError<GraphicsError>);
    EXPECT_THROW(Bitmap::fromBGRA(bgra.data(), 2, 2, 12, std::nan("")), TypedError<GraphicsError>);
}

TEST(Bitmap, FlipAndPngRoundTrip) {
    std::vector<std::uint8_t> bgra = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    auto b = Bitmap::fromBGRA(bgra.data(), 3, 1, 12);
    auto flipped = b.flippedHorizontally();
    EXPECT_EQ(flipped.pixel(0, 0), b.pixel(2, 0));
    EXPECT_EQ(flipped.pixel(2, 0), b.pixel(0, 0));
    auto back = Bitmap::decodePNG(flipped.encodePNG());
    EXPECT_EQ(back.pixel(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(back.isOpaque());
    std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_THROW(Bitmap::decodePNG(junk), TypedError<GraphicsError>);
}

// A picture is opaque only when every pixel is, wherever the one that is not lies (first, in the
// middle, among the last few pixels).
TEST(Bitmap, OneTranslucentPixelAnywhereMakesAPictureNotOpaque) {
    constexpr int kWidth = 37, kHeight = 29;  // not a whole number of blocks
    EXPECT_TRUE(Bitmap::filled(kWidth, kHeight, Color::systemBlue()).isOpaque());
    for (const int index : {0, 300, 511, kWidth * kHeight - 5, kWidth * kHeight - 1}) {
        SCOPED_TRACE(index);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(index) * 4, 4, std::uint8_t{254});
        EXPECT_FALSE(Bitmap::fromPremultipliedARGB(std::move(pixels), kWidth, kHeight).isOpaque());
    }
}

TEST(Bitmap, CopiesShareImmutablePixelsAcrossThreads) {
    auto b = Bitmap::filled(64, 64, Color::systemBlue());
    std::vector<std::thread> readers;
    std::atomic<int> matches = 0;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([copy = b, &matches] {
            if (copy.pixel(63, 63) == (Pixel{0, 112, 240, 255})) ++matches;
        });
    }
    for (auto& t : readers) t.join();
    EXPECT_EQ(matches, 4);
    EXPECT_TRUE(b.withScale(3).sharesPixelsWith(b));
}

// The shown box holds every pixel that is not transparent, however faint, and nothing more.
TEST(Bitmap, ShownBoxHoldsEveryPixelThatIsNotTransparent) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> dots;  // pixels given an alpha of 1 in 255
        Bitmap::Box box;
        int width = 8, height = 6;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one pixel", {{3, 2}}, {3, 2, 4, 3}},
        {"two far apart", {{1, 4}, {6, 1}}, {1, 1, 7, 5}},
        {"corners", {{0, 5}, {7, 0}}, {0, 0, 8, 6}},
        // Rows wider than the blocks of pixels looked at together, and not a multiple of them.
        {"wide, inside blocks", {{17, 3}, {40, 1}}, {17, 1, 41, 4}, 70, 5},
        {"wide, last column, then further left below", {{69, 0}, {31, 2}, {16, 3}, {15, 4}}, {15, 0, 70, 5}, 70, 5},
        {"wide, first column of the last block", {{64, 2}}, {64, 2, 65, 3}, 70, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> argb(static_cast<std::size_t>(c.width) * c.height * 4, 0);
        for (auto [x, y] : c.dots) argb[(static_cast<std::size_t>(y) * c.width + x) * 4 + 3] = 1;
        const Bitmap b = Bitmap::fromPremultipliedARGB(std::move(argb), c.width, c.height);
        EXPECT_EQ(b.shownBox(), c.box);
        EXPECT_EQ(b.shownBox(), c.box);  // kept from the first look
        EXPECT_EQ(b.flippedHorizontally().shownBox().isEmpty(), c.box.isEmpty());
    }
    EXPECT_EQ(Bitmap::filled(5, 3, Color::systemBlue()).shownBox(), (Bitmap::Box{0, 0, 5, 3}));
}
