/*
 * Checks the paths of the tick's two shapes point by point, then the size the whole tick takes in
 * a layout. The expected paths include rectangles away from the origin, which show which
 * coordinates follow the rectangle and which stay at 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/TreeHost.hpp"
#include "ui/Components/Volume/Triangle.hpp"
#include "ui/Components/Volume/VerticalLine.hpp"
#include "ui/Components/Volume/VolumeTick.hpp"

using namespace platform;
using namespace ovrix;

namespace {

using Kind = Path::ElementKind;

// Keeps each element's kind and first point, enough for moves and lines. A close has no point of
// its own, so an empty one stands in to keep comparisons defined.
std::vector<std::pair<Kind, Point>> outline(const Path& path) {
    std::vector<std::pair<Kind, Point>> out;
    for (const auto& e : path.elements()) out.emplace_back(e.kind, e.kind == Kind::close ? Point{} : e.points[0]);
    return out;
}

}  // namespace

// Both shapes start at (0, 0) whatever the rectangle's origin; the triangle's apex follows its centre.
TEST(VolumeTick, ShapesStartAtTheOriginAndTheTickLaysOutItsOwnSize) {
    EXPECT_EQ(outline(Triangle().path({0, 0, 15, 15})),
              (std::vector<std::pair<Kind, Point>>{{Kind::move, {0, 0}}, {Kind::line, {15, 0}}, {Kind::line, {7.5, 7.5}}, {Kind::close, {}}}));
    // The right corner is at the rectangle's right edge, 10 + 15 = 25, but at height 0; the apex
    // is the centre, (17.5, 27.5).
    EXPECT_EQ(outline(Triangle().path({10, 20, 15, 15})),
              (std::vector<std::pair<Kind, Point>>{{Kind::move, {0, 0}}, {Kind::line, {25, 0}}, {Kind::line, {17.5, 27.5}}, {Kind::close, {}}}));
    EXPECT_EQ(outline(VerticalLine().path({0, 0, 2, 30})),
              (std::vector<std::pair<Kind, Point>>{{Kind::move, {0, 0}}, {Kind::line, {0, 30}}}));
    // The line ends at the rectangle's height, not its bottom edge: that would be 5 here.
    EXPECT_EQ(outline(VerticalLine().path({5, 5, 2, 0})),
              (std::vector<std::pair<Kind, Point>>{{Kind::move, {0, 0}}, {Kind::line, {0, 0}}}));

    // 15 by 45 inside the default padding of 16, whatever is proposed.
    for (Size proposed : {Size{300, 300}, Size{5, 5}}) {
        TreeHost host(VolumeTick(), proposed);
        host.update();
        Node* tick = host.findType<VolumeTick>();
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(tick->frame().size, (Size{15 + 32, 45 + 32}));
    }
}
