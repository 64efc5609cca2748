#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/graphics/FrameBuffers.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "PixelProbe.hpp"

using namespace platform;

namespace {

constexpr Pixel kGreen{0, 255, 0, 255};

// Fills the whole frame with a colour.
auto filledWith(Color color) {
    return [color](Canvas& canvas) { canvas.fill(Path::rect({{0, 0}, canvas.size()}), color); };
}

// A square at the top-left corner, over what the frame holds.
void cornerSquare(Canvas& canvas) { canvas.fill(Path::rect({0, 0, 2, 2}), Color{0, 0, 1, 1}); }

}  // namespace

// A frame is drawn over the last one's pixels when nobody holds it any more; one still held is
// never drawn over, and the next frame starts from a copy of its pixels when it keeps them.
TEST(FrameBuffers, AHeldFrameIsNeverDrawnOverAndALetGoOneIsReused) {
    struct Case {
        const char* name;
        bool holdFirst;
        bool keepLast;
        Pixel secondAwayFromTheSquare;  // where the second frame draws nothing
    };
    const Case cases[] = {
        {"let go, kept", false, true, kRed},
        {"held, kept", true, true, kRed},
        {"held, drawn whole", true, false, kGreen},
        {"let go, drawn whole", false, false, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuffers frames(8, 6, 2);
        Bitmap first = frames.draw(true, filledWith(Color{1, 0, 0, 1}));
        const std::uint8_t* firstPixels = first.data();
        if (!c.holdFirst) first = Bitmap();
        Bitmap second = frames.draw(c.keepLast, [&](Canvas& canvas) {
            if (!c.keepLast) filledWith(Color{0, 1, 0, 1})(canvas);
            cornerSquare(canvas);
        });
        EXPECT_EQ(second.pixel(0, 0), kBlue);
        EXPECT_EQ(second.pixel(7, 5), c.secondAwayFromTheSquare);
        EXPECT_EQ(second.scale(), 2);
        if (c.holdFirst) {
            EXPECT_NE(second.data(), firstPixels);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) ASSERT_EQ(first.pixel(x, y), kRed);
            }
        } else {
            EXPECT_EQ(second.data(), firstPixels);
        }
    }
}

// Frames let go of on another thread are drawn over once that thread has done with them.
TEST(FrameBuffers, AFrameLetGoOfOnAnotherThreadIsReused) {
    FrameBuffers frames(64, 64, 1);
    Bitmap first = frames.draw(true, filledWith(Color{1, 0, 0, 1}));
    const std::uint8_t* firstPixels = first.data();
    int red = 0;
    std::thread reader([frame = std::move(first), &red]() mutable {
        for (int x = 0; x < 64; ++x) red += frame.pixel(x, 63) == kRed;
        frame = Bitmap();
    });
    reader.join();
    EXPECT_EQ(red, 64);
    Bitmap second = frames.draw(true, cornerSquare);
    EXPECT_EQ(second.data(), firstPixels);
    EXPECT_EQ(second.pixel(0, 0), kBlue);
    EXPECT_EQ(second.pixel(63, 63), kRed);
}

// A consumer that keeps many frames keeps their pixels; the buffers kept for drawing stay few.
TEST(FrameBuffers, FramesKeptByTheirConsumerStayIntactAndFewBuffersAreKept) {
    const Color colors[] = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color::white(), Color::black(), Color::clear()};
    const Pixel pixels[] = {kRed, kGreen, kBlue, kWhite, kBlack, kTransparent};
    FrameBuffers frames(5, 5, 1);
    std::vector<Bitmap> kept;
    for (const Color& color : colors) {
        kept.push_back(frames.draw(false, [&](Canvas& canvas) {
            canvas.setBlendMode(BlendMode::copy);
            filledWith(color)(canvas);
        }));
        EXPECT_LE(frames.keptBuffers(), 3u);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].pixel(4, 4), pixels[i]) << i;
}

// Whether a frame is opaque is its own: not the answer found for earlier pixels of its memory.
TEST(FrameBuffers, AFrameIsOpaqueOnlyWhenItsOwnPixelsAre) {
    FrameBuffers frames(4, 4, 1);
    Bitmap opaque = frames.draw(true, filledWith(Color{1, 0, 0, 1}));
    EXPECT_TRUE(opaque.isOpaque());
    opaque = Bitmap();
    Bitmap holed = frames.draw(true, [](Canvas& canvas) {
        canvas.setBlendMode(BlendMode::clear);
        canvas.fill(Path::rect({1, 1, 1, 1}), Color::black());
    });
    EXPECT_FALSE(holed.isOpaque());
    EXPECT_EQ(holed.pixel(1, 1), kTransparent);
    EXPECT_EQ(holed.pixel(0, 0), kRed);
}

TEST(FrameBuffers, SizesNoCanvasTakesAreRefused) {
    EXPECT_THROW(FrameBuffers(-1, 4, 1), TypedError<GraphicsError>);
    EXPECT_THROW(FrameBuffers(4, 4, 0), TypedError<GraphicsError>);
    EXPECT_THROW(FrameBuffers(Size{10, 10}, std::nan("")), TypedError<GraphicsError>);
    FrameBuffers empty(0, 0, 1);
    EXPECT_TRUE(empty.draw(true, [](Canvas&) {}).isEmpty());
}
