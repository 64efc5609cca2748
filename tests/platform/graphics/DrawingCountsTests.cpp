/*
 * Takes a copy of the calling thread's drawing counts, draws one blur, one text, one SVG and one
 * projection, and checks that each matching count rose by exactly one. A second thread draws in
 * between, to show that its work stays out of these differences.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "platform/graphics/TextLayout.hpp"

using namespace platform;

// What a thread drew beyond compositing is counted on that thread: a frame's causes are the
// differences over it, whatever other threads draw meanwhile.
TEST(DrawingCounts, CountsTheCallingThreadsBlursTextsSvgsAndProjections) {
    const std::string document = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
    const SvgImage svg = SvgImage::decode({reinterpret_cast<const std::uint8_t*>(document.data()), document.size()});
    // Kept by value, so the drawing below cannot change it. The counts may already be above zero
    // from earlier work on this thread, so only differences are compared.
    const DrawingCounts before = DrawingCounts::ofThisThread();
    Canvas canvas(40, 40);
    canvas.blur({0, 0, 40, 40}, 4);
    TextLayout text("Hold still", Font::body());
    canvas.drawText(text, {0, 0}, Color::black());
    svg.draw(canvas, {0, 0, 10, 10});
    canvas.drawProjected([](Canvas& c) { c.fill(Path::rect({0, 0, 20, 20}), Color::black()); },
                         ProjectiveTransform::rotation3D(Angle::degrees(30), {0, 1, 0}, {10, 10}, 0, 20), {0, 0, 20, 20});
    // Joined before the counts are read again: were counts shared between threads, the blur and
    // text differences would be 2 instead of 1.
    std::thread([&] {
        Canvas other(10, 10);
        other.blur({0, 0, 10, 10}, 4);
        TextLayout elsewhere("Elsewhere", Font::body());
    }).join();
    const DrawingCounts& after = DrawingCounts::ofThisThread();
    EXPECT_EQ(after.backdropBlurs - before.backdropBlurs, 1u);
    EXPECT_EQ(after.textLayouts - before.textLayouts, 1u);
    EXPECT_EQ(after.svgRenderings - before.svgRenderings, 1u);
    EXPECT_EQ(after.projections - before.projections, 1u);
    EXPECT_EQ(after.keptPicturesMade, before.keptPicturesMade);
}
