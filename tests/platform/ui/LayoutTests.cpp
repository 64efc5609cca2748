#include <gtest/gtest.h>

#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeDump.hpp"
#include "platform/ui/ViewGraph.hpp"

using namespace platform;

namespace {
std::string layout(AnyView view, Size size = {390, 844}, EdgeInsets safe = {}) {
    ViewGraph graph(std::move(view));
    graph.setSize(size, safe);
    graph.update();
    return dumpTree(graph.root());
}
}  // namespace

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
