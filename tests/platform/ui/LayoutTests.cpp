#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeDump.hpp"
#include "platform/ui/ViewGraph.hpp"

using namespace platform;

namespace {
// The size and insets must be set before the update, which lays the tree out against them. The
// graph lives only for this call, so tests keep the returned text and no nodes. Origins in it are
// on the screen, not relative to the parent.
std::string layout(AnyView view, Size size = {390, 844}, EdgeInsets safe = {}) {
    ViewGraph graph(std::move(view));
    graph.setSize(size, safe);
    graph.update();
    return dumpTree(graph.root());
}
}  // namespace

// The spacer gets what is left after the fixed frames and two gaps: 200 - 40 - 30 - 2 × 8 = 114.
// The stack is as high as its tallest child, 30, and so sits at y = 35 of 100.
TEST(Layout, SpacersPushChildrenToTheEdges) {
    auto view = HStack({Rectangle().frame(40, 20), Spacer(), Circle().frame(30, 30)});
    EXPECT_EQ(layout(view, {200, 100}),
              "HStack (0,35 200x30)\n"
              "  Frame 40x20 (0,40 40x20)\n"
              "    Rectangle (0,40 40x20)\n"
              "  Spacer (48,50 114x0)\n"
              "  Frame 30x30 (170,35 30x30)\n"
              "    Circle (170,35 30x30)\n");
}

namespace {
// The card of an alert: content centred between spacers, fixed vertically, at least 300 × 50.
AnyView alertCard(AnyView content) {
    // The vertical fixed size makes the spacers shrink to their least length, 8 each, instead of
    // filling the screen. The stack's own spacing is 0, so they alone add 16 to the content's
    // height. The minimum is applied outside, centring a smaller card within it.
    return HStack({VStack(0.0, {Spacer(), std::move(content), Spacer()})})
        .fixedSize(false, true)
        .frame(FlexFrame{.minWidth = 300, .minHeight = 50});
}
}  // namespace

TEST(Layout, AlertCardIsAtLeast300By50AndGrowsWithItsContent) {
    EXPECT_EQ(layout(alertCard(EmptyView())),
              "FlexFrame (45,397 300x50)\n"
              "  FixedSize (195,414 0x16)\n"
              "    HStack (195,414 0x16)\n"
              "      VStack (195,414 0x16)\n"
              "        Spacer (195,414 0x8)\n"
              "        Spacer (195,422 0x8)\n");
    // 80 + 2 × 8 = 96 exceeds the minimum height of 50, so the frame grows, while its width stays
    // at 300 round the 120 of content.
    EXPECT_EQ(layout(alertCard(Rectangle().frame(120, 80))),
              "FlexFrame (45,374 300x96)\n"
              "  FixedSize (135,374 120x96)\n"
              "    HStack (135,374 120x96)\n"
              "      VStack (135,374 120x96)\n"
              "        Spacer (195,374 0x8)\n"
              "        Frame 120x80 (135,382 120x80)\n"
              "          Rectangle (135,382 120x80)\n"
              "        Spacer (195,462 0x8)\n");
    // Wider than the minimum: as wide as the content.
    EXPECT_NE(layout(alertCard(Rectangle().frame(340, 10))).find("FlexFrame (25,397 340x50)"), std::string::npos);
}

TEST(Layout, FlexibleFrameFillsTheOfferedWidth) {
    EXPECT_EQ(layout(Text::verbatim("Hello").frame(FlexFrame{.maxWidth = infinity}).background(Color::white())),
              "Background (0,412.11 390x19.79)\n"
              "  FlexFrame (0,412.11 390x19.79)\n"
              "    Text \"Hello\" (173.45,412.11 43.09x19.79)\n"
              "  Color rgba(1,1,1,1) (0,412.11 390x19.79)\n");
}

// The reader gets the height the text and one gap leave: 844 - 19.79 - 8 = 816.21. Its child is
// half its width, 195, and starts at its origin instead of being centred.
TEST(Layout, GeometryReaderTakesAllTheSpaceAndPlacesTopLeading) {
    auto reader = GeometryReader([](const GeometryProxy& p) { return AnyView(Rectangle().frame(p.size.width / 2, 10)); });
    EXPECT_EQ(layout(VStack({reader, Text::verbatim("x")})),
              "VStack (0,0 390x844)\n"
              "  GeometryReader (0,0 390x816.21)\n"
              "    Frame 195x10 (0,0 195x10)\n"
              "      Rectangle (0,0 195x10)\n"
              "  Text \"x\" (189.97,824.21 10.06x19.79)\n");
}

// As on the phone: a reader standing on the safe area's edge sees the unsafe strip beyond it.
TEST(Layout, AGeometryReaderSeesTheUnsafeAreasAtTheEdgesItReachesOrStandsOn) {
    struct Case {
        const char* name;
        std::function<AnyView(AnyView)> place;
        EdgeInsets seen;
    };
    // Insets run top, left, bottom, right. Ignoring just the bottom still reports 47 at the top,
    // since the reader stands on that edge; 20 of padding takes it off both edges, leaving zeros.
    const std::vector<Case> cases{
        {"inside the safe area", [](AnyView r) { return r; }, {47, 0, 34, 0}},
        {"over the whole screen", [](AnyView r) { return r.ignoresSafeArea(); }, {47, 0, 34, 0}},
        {"over the bottom strip", [](AnyView r) { return r.ignoresSafeArea(Edges::bottom); }, {47, 0, 34, 0}},
        {"clear of the edges", [](AnyView r) { return r.padding(20); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared with the closure, which writes it during the layout, so the value can be read
        // after the graph is gone.
        auto seen = std::make_shared<EdgeInsets>();
        AnyView reader = GeometryReader([seen](const GeometryProxy& p) {
            *seen = p.safeAreaInsets;
            return AnyView(Rectangle());
        });
        layout(c.place(reader), {390, 844}, {47, 0, 34, 0});
        EXPECT_EQ(*seen, c.seen);
    }
}

// The row is 40 + 8 + 20 = 68 wide, as if the square were neither moved nor doubled, and the
// dumped places ignore both effects too.
TEST(Layout, OffsetAndScaleChangeTheDrawingNotTheLayout) {
    EXPECT_EQ(layout(HStack({Rectangle().frame(40, 40).offset(100, 5).scaleEffect(2), Circle().frame(20, 20)})),
              "HStack (161,402 68x40)\n"
              "  Scale x2 (161,402 40x40)\n"
              "    Offset 100,5 (161,402 40x40)\n"
              "      Frame 40x40 (161,402 40x40)\n"
              "        Rectangle (161,402 40x40)\n"
              "  Frame 20x20 (209,412 20x20)\n"
              "    Circle (209,412 20x20)\n");
}

// The padding leaves 390 - 32 = 358 to wrap in. The text takes two lines, 2 × 19.79 = 39.58, and
// reports a width of 350.03, not the 358 offered.
TEST(Layout, TextWrapsToTheOfferedWidth) {
    EXPECT_EQ(layout(Text::verbatim("A long title that wraps onto several lines, each centred")
                         .multilineTextAlignment(TextAlignment::center)
                         .padding()),
              "Padding 16 (3.99,386.21 382.03x71.58)\n"
              "  Text \"A long title that wraps onto several lines, each centred\" (19.99,402.21 350.03x39.58)\n");
}

// Each colour is first given (763 - 8) / 2 = 377.5 within the safe area. The blue one then reaches
// up through the 47 above it, to 424.5, without moving the red one, which still stops at 810.
TEST(Layout, SafeAreaInsetsAreIgnoredOnlyWhereAsked) {
    EXPECT_EQ(layout(VStack({ColorView(Color::systemBlue()).ignoresSafeArea(), Color::systemRed()}), {390, 844},
                     EdgeInsets{47, 0, 34, 0}),
              "VStack (0,47 390x763)\n"
              "  IgnoresSafeArea (0,0 390x424.5)\n"
              "    Color rgba(0,0.439,0.941,1) (0,0 390x424.5)\n"
              "  Color rgba(1,0.231,0.188,1) (0,432.5 390x377.5)\n");
}

// One gap remains between the squares: 10 + 8 + 10 = 28. The false condition still leaves a
// zero-sized branch in the dump, while the empty view leaves no line.
TEST(Layout, EmptyViewsTakeNeitherSpaceNorSpacing) {
    EXPECT_EQ(layout(VStack({Rectangle().frame(10, 10), EmptyView(), If(false, Text::verbatim("no")), Rectangle().frame(10, 10)})),
              "VStack (190,408 10x28)\n"
              "  Frame 10x10 (190,408 10x10)\n"
              "    Rectangle (190,408 10x10)\n"
              "  Branch0 (0,0 0x0)\n"
              "  Frame 10x10 (190,426 10x10)\n"
              "    Rectangle (190,426 10x10)\n");
}
