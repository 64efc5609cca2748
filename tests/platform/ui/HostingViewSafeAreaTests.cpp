#include <gtest/gtest.h>

#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Window.hpp"

using namespace platform;

// A hosting view's insets reach to the inner side of the window's unsafe strips it overlaps; reaching
// past an edge that has no strip (a page sliding in or out at the side) adds nothing.
TEST(HostingViewSafeArea, ComesFromTheWindowsUnsafeStripsOnly) {
    struct Case {
        Point origin;
        EdgeInsets expected;
    };
    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    window->safeAreaInsets = {47, 0, 34, 0};
    auto view = std::make_shared<HostingView>(AnyView(ColorView(Color::white())), Rect{0, 0, 390, 844});
    window->addSubview(view);
    for (const Case& c : {Case{{0, 0}, {47, 0, 34, 0}},
                          Case{{368, 0}, {47, 0, 34, 0}},     // sliding in from the right
                          Case{{-368, 0}, {47, 0, 34, 0}},    // sliding out to the left
                          Case{{0, 20}, {27, 0, 54, 0}},      // partly under the status bar, past the bottom
                          Case{{0, -400}, {447, 0, 0, 0}},    // mostly above the window, across the status bar
                          Case{{0, -844}, {0, 0, 0, 0}}}) {   // wholly above it
        view->setFrame({c.origin, Size{390, 844}});
        view->setNeedsLayout();
        view->layoutIfNeeded();
        EXPECT_EQ(view->host().graph().safeArea(), c.expected) << c.origin.x << ", " << c.origin.y;
    }
}
