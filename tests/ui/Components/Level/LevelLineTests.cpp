#include <gtest/gtest.h>

#include <string>

#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Level/LevelLine.hpp"
#include "ui/Components/Level/Line.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

TEST(Line, RunsAlongTheTopEdgeFromTheShapesOwnOrigin) {
    const Path path = Line().path({30, 40, 120, 9});
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_EQ(path.elements()[0].points[0], (Point{0, 0}));
    EXPECT_EQ(path.elements()[1].points[0], (Point{120, 0}));
}

TEST(LevelLine, OnlyItsSegmentFollowsTheWidthBetweenDiamondsSpacedAndPaddedByDefault) {
    expectDumps(LevelLine(), {
        "LevelLine (0,407.5 390x42)\n"
        "  Padding 16 (0,407.5 390x42)\n"
        "    HStack (16,423.5 358x10)\n"
        "      Rotation 45deg (16,423.5 10x10)\n"
        "        Frame 10x10 (16,423.5 10x10)\n"
        "          Rectangle (16,423.5 10x10)\n"
        "      Padding 4,0,0,0 (34,425 322x7)\n"
        "        Padding 0,16,0,16 (34,429 322x3)\n"
        "          Frame -x3 (50,429 290x3)\n"
        "            Line (50,429 290x3)\n"
        "      Rotation 45deg (364,423.5 10x10)\n"
        "        Frame 10x10 (364,423.5 10x10)\n"
        "          Rectangle (364,423.5 10x10)\n",
        "LevelLine (0,99 320x42)\n"
        "  Padding 16 (0,99 320x42)\n"
        "    HStack (16,115 288x10)\n"
        "      Rotation 45deg (16,115 10x10)\n"
        "        Frame 10x10 (16,115 10x10)\n"
        "          Rectangle (16,115 10x10)\n"
        "      Padding 4,0,0,0 (34,116.5 252x7)\n"
        "        Padding 0,16,0,16 (34,120.5 252x3)\n"
        "          Frame -x3 (50,120.5 220x3)\n"
        "            Line (50,120.5 220x3)\n"
        "      Rotation 45deg (294,115 10x10)\n"
        "        Frame 10x10 (294,115 10x10)\n"
        "          Rectangle (294,115 10x10)\n",
    });
}

// Black whatever the theme: dashes of 14 from the segment's left end with round caps of 1 point,
// gaps of 14 less the caps, the last dash cut where the segment ends; the diamonds on their corners.
TEST(LevelLine, DrawsBlackDashesFromTheLeftEndAlongTheTopOfItsFrame) {
    TreeHost host(applyTheme(LevelLine(), overlayTheme()), {390, 844}, 2, {47, 0, 34, 0});
    const Bitmap frame = host.render();
    auto at = [&](double x, double y) { return frame.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    const Pixel black{0, 0, 0, 255};
    const double y = 429;  // the top of the segment's frame, half a point below the diamonds' centres
    for (double x : {49.6, 50.2, 64.2, 77.7, 92.2, 330.2, 339.7, 340.2}) EXPECT_EQ(at(x, y), black) << x;
    for (double x : {48.7, 65.2, 70.0, 76.7, 93.2, 341.2}) EXPECT_EQ(at(x, y).alpha, 0) << x;
    for (double off : {-0.8, 0.7}) EXPECT_EQ(at(55, y + off), black) << off;
    for (double off : {-1.2, 1.2}) EXPECT_EQ(at(55, y + off).alpha, 0) << off;
    // A diamond stands on a corner: its centre and top are ink, its box's corner is not.
    EXPECT_EQ(at(21, 428.5), black);
    EXPECT_EQ(at(21, 424.2), black);
    EXPECT_EQ(at(16.3, 423.8).alpha, 0);
}
