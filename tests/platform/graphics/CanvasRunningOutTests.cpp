// Cairo out of memory while a canvas draws: the drawing that ran out throws std::bad_alloc, never
// passes for drawn, and the canvas is left as it was before it, to be drawn on again. A group cairo
// refuses for another cause is a refused call.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "platform/graphics/Canvas.hpp"
#include "tests/support/memory/MallocFails.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"
#include "PixelProbe.hpp"

using namespace platform;
using ovrix::testing::MallocFails;

namespace {

struct Drawing {
    std::string name;
    std::function<void(Canvas&)> draw;
};

// Each pushes a group the size of the canvas, or of its shape.
const Drawing kGroupDrawings[] = {
    {"layer",
     [](Canvas& c) {
         c.beginTransparencyLayer(0.5);
         c.fill(Path::rect({10, 10, 60, 60}), Color::white());
         c.endTransparencyLayer();
     }},
    {"mask",
     [](Canvas& c) {
         c.drawMasked([](Canvas& m) { m.fill(Path::rect({0, 0, 100, 100}), Color{1, 0, 0, 1}); },
                      [](Canvas& m) { m.fill(Path::ellipse({20, 20, 50, 50}), Color::black()); });
     }},
    {"shadow",
     [](Canvas& c) {
         c.save();
         c.setShadow(Shadow{Color::black(), 6, {0, 4}});
         c.fill(Path::ellipse({20, 20, 60, 60}), Color::white());
         c.restore();
     }},
};

}  // namespace

TEST(CanvasRunningOut, AGroupCairoCannotMakeThrowsAndLeavesTheCanvasUsable) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    for (const Drawing& drawing : kGroupDrawings) {
        SCOPED_TRACE(drawing.name);
        Canvas canvas(100, 100);
        canvas.fill(Path::rect({0, 0, 100, 100}), Color{0, 0, 1, 1});
        {
            const auto outOfMemory = MallocFails::fromSize(16 << 10);
            EXPECT_THROW(drawing.draw(canvas), std::bad_alloc);
            EXPECT_GT(outOfMemory.failures(), 0u);
        }
        const std::size_t refused = canvas.refusedCalls();
        canvas.restore();               // nothing left to restore
        canvas.endTransparencyLayer();  // nor a layer to end
        EXPECT_EQ(canvas.refusedCalls(), refused + 2);
        canvas.fill(Path::rect({0, 0, 10, 10}), Color{1, 0, 0, 1});
        const Bitmap image = canvas.makeBitmap();
        EXPECT_TRUE(pixelNear(image, 5, 5, kRed));
        EXPECT_TRUE(pixelNear(image, 50, 50, kBlue));  // what ran out drew nothing
    }
}

// Cairo makes images up to 32 767 pixels a side: on a canvas one wider every group is refused
// (CAIRO_STATUS_INVALID_SIZE), which is not running out. Nothing is thrown, and no layer or state is
// left behind for a later call to end.
TEST(CanvasRunningOut, AGroupCairoRefusesForAnotherCauseIsARefusedCall) {
    for (const Drawing& drawing : kGroupDrawings) {
        SCOPED_TRACE(drawing.name);
        Canvas canvas(32768, 1);
        EXPECT_NO_THROW(drawing.draw(canvas));
        const std::size_t refused = canvas.refusedCalls();
        EXPECT_GT(refused, 0u);
        canvas.restore();
        canvas.endTransparencyLayer();
        EXPECT_EQ(canvas.refusedCalls(), refused + 2);
    }
}

// The layer's own call is the drawing that ran out: it throws before anything is drawn into a group
// that was never made, and leaves no layer open, so what follows draws on the canvas again.
TEST(CanvasRunningOut, ALayerCairoCannotMakeThrowsFromItsBeginning) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    Canvas canvas(100, 100);
    canvas.fill(Path::rect({0, 0, 100, 100}), Color{0, 0, 1, 1});
    {
        const auto outOfMemory = MallocFails::fromSize(16 << 10);
        EXPECT_THROW(canvas.beginTransparencyLayer(0.5), std::bad_alloc);
        EXPECT_GT(outOfMemory.failures(), 0u);
    }
    canvas.fill(Path::rect({0, 0, 10, 10}), Color{1, 0, 0, 1});
    const std::size_t refused = canvas.refusedCalls();
    canvas.endTransparencyLayer();
    EXPECT_EQ(canvas.refusedCalls(), refused + 1);
    const Bitmap image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 5, 5, kRed));
    EXPECT_TRUE(pixelNear(image, 50, 50, kBlue));
}

// The canvas that starts afresh after running out draws with the blend mode it had set: a cut-out
// still cuts out.
TEST(CanvasRunningOut, ACanvasStartedAfreshKeepsItsBlendMode) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    Canvas canvas(100, 100);
    canvas.fill(Path::rect({0, 0, 100, 100}), Color{0, 0, 1, 1});
    canvas.setBlendMode(BlendMode::destinationOut);
    {
        const auto outOfMemory = MallocFails::fromSize(16 << 10);
        EXPECT_THROW(kGroupDrawings[0].draw(canvas), std::bad_alloc);
    }
    canvas.fill(Path::rect({0, 0, 10, 10}), Color::black());
    const Bitmap image = canvas.makeBitmap();
    EXPECT_EQ(image.pixel(5, 5).alpha, 0);
    EXPECT_TRUE(pixelNear(image, 50, 50, kBlue));
}

// Each allocation in making a canvas fails in turn: it is not made (std::bad_alloc), or it is made
// whole and draws. Cairo answers running out with a surface in error, which would draw nothing.
TEST(CanvasRunningOut, ACanvasWithoutMemoryForItsSurfaceIsNotMade) {
    if (!MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    Canvas red(20, 20);
    red.fill(Path::rect({0, 0, 20, 20}), Color{1, 0, 0, 1});
    std::size_t thrown = 0;
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        std::optional<Canvas> canvas;
        std::size_t failures = 0;
        try {
            const auto outOfMemory = MallocFails::atRequest(k);
            canvas.emplace(20, 20);
            failures = outOfMemory.failures();
        } catch (const std::bad_alloc&) {
            ++thrown;
            continue;
        }
        canvas->drawLayer(red, 0, 0);
        EXPECT_TRUE(pixelNear(canvas->makeBitmap(), 10, 10, kRed));
        if (failures == 0) break;
    }
    EXPECT_GE(thrown, 3u);  // its state, its pixels, cairo's surface
}

// A canvas still holding an opaque picture back, with a blur over part of it, draws the picture as
// it goes (or is moved over): a step that needs memory. Without it the picture stays undrawn, and
// nothing leaves the destructor or the move, each allocation failing in turn.
TEST(CanvasRunningOut, ACanvasGoesWithoutMemoryToDrawWhatItHeldBack) {
    Canvas source(60, 120);
    source.fill(Path::rect({0, 0, 60, 120}), Color{0, 0, 1, 1});
    source.fill(Path::ellipse({10, 20, 40, 60}), Color{1, 0, 0, 1});
    const Bitmap picture = source.makeBitmap();
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved over" : "destroyed");
        long failed = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(n);
            std::optional<Canvas> canvas(std::in_place, 130, 281);
            canvas->save();
            canvas->clip(Path::rect({0, 0, 130, 281}));
            canvas->drawImage(picture, {0, 0, 130, 281}, ImageFilter::fast, ContentMode::aspectFill);
            canvas->restore();
            canvas->blur({0, 0, 47, 281}, 30, Color{0.1, 0.1, 0.1, 0.7});
            Canvas other(10, 10);
            {
                const ovrix::testing::NthAllocationFails outOfMemory(n);
                if (moved) {
                    *canvas = std::move(other);
                } else {
                    canvas.reset();
                }
                if (!outOfMemory.reached()) break;
            }
            ++failed;
        }
        EXPECT_GT(failed, 0);
    }
}
