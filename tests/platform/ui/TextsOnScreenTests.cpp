#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextsOnScreen.hpp"
#include "platform/ui/ViewRepresentable.hpp"
#include "platform/ui/Window.hpp"

using namespace platform;

namespace {

bool holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A 100 × 100 window showing `root`, drawn once.
struct Shown {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    std::shared_ptr<HostingController> hosting;

    explicit Shown(AnyView root) : hosting(std::make_shared<HostingController>(std::move(root))) {
        window->setRootViewController(hosting);
        draw();
    }
    void draw() {
        Canvas canvas(100, 100);
        window->render(canvas);
    }
    bool reads(const std::string& text) { return holds(textsOnScreen(*window), text); }
};

// A classic view the tree shows, clipping to its bounds, holding a hosted tree at `pageOrigin` (as
// a pager holds a page turning in or out).
struct ClippedPage : ViewRepresentable<ClippedPage, PlatformView> {
    Point pageOrigin;
    std::shared_ptr<PlatformView> makeView(Context&) const {
        auto frame = std::make_shared<PlatformView>();
        frame->clipsToBounds = true;
        frame->addSubview(std::make_shared<HostingView>(Text("Page"), Rect{pageOrigin, Size{40, 40}}));
        return frame;
    }
    void updateView(PlatformView&, Context&) const {}
};

}  // namespace

// The rule on a drawing: a text is read once at least half of its box lies within what can be seen,
// through the transform it is drawn with, and it is drawn at least half opaque.
TEST(TextsOnScreen, ATextCountsWhenHalfOfItShowsAtLeastHalfOpaque) {
    const auto layout = std::make_shared<const TextLayout>("Turn now", Font::body());
    const double width = layout->size().width;
    struct Case {
        const char* what;
        double x;  // where the box begins, in the list's points
        double scale = 1;
        Color color = Color::black();
        bool read;
    };
    const Case cases[] = {
        {"wholly inside", 10, 1, Color::black(), true},
        {"six tenths inside the right edge", 100 - 0.6 * width, 1, Color::black(), true},
        {"four tenths inside", 100 - 0.4 * width, 1, Color::black(), false},
        {"beyond the edge", 120, 1, Color::black(), false},
        {"inside in the list, beyond the edge once drawn twice as large", 60, 2, Color::black(), false},
        {"at half alpha", 10, 1, Color::black().opacity(0.5), true},
        {"at four tenths alpha", 10, 1, Color::black().opacity(0.4), false},
        {"transparent", 10, 1, Color::clear(), false},
    };
    for (const Case& c : cases) {
        DisplayList list;
        DisplayItem text;
        text.kind = DisplayItem::Kind::text;
        text.text = layout;
        text.origin = {c.x, 40};
        text.paint = c.color;
        list.items().push_back(text);
        std::vector<std::string> read;
        appendTextsShown(list, ProjectiveTransform(AffineTransform::scale(c.scale, c.scale)), Rect{0, 0, 100, 100}, read);
        EXPECT_EQ(holds(read, "Turn now"), c.read) << c.what;
    }
}

// The same rule in a window: the groups, clips, masks and views round a text as its tree and the
// classic views drew them.
TEST(TextsOnScreen, OnlyWhatTheWindowVisiblyShowsIsRead) {
    struct Case {
        const char* what;
        AnyView root;
        bool read;
    };
    const Case cases[] = {
        {"plain", Text("Hello"), true},
        {"half opaque", Text("Hello").opacity(0.5), true},
        {"fading in, a third opaque", Text("Hello").opacity(0.6).padding(1).opacity(0.55), false},
        {"fully transparent", Text("Hello").opacity(0), false},
        {"moved off the window", Text("Hello").offset(150, 0), false},
        {"clipped away", Text("Hello").offset(0, 30).frame(100, 20).clipped(), false},
        {"inside a clip", Text("Hello").frame(100, 20).clipped(), true},
        {"the shape of a mask", ColorView(Color::black()).mask(Text("Hello")), false},
        {"masked content", Text("Hello").mask(Rectangle()), true},
        {"cut out of a layer", ZStack({ColorView(Color::black()), Text("Hello").blendMode(BlendMode::destinationOut)}).compositingGroup(),
         false},
        {"turned edge-on", Text("Hello").rotation3DEffect(Angle::degrees(90), {0, 1, 0}), false},
        {"turned a little", Text("Hello").rotation3DEffect(Angle::degrees(30), {0, 1, 0}), true},
    };
    for (const Case& c : cases) {
        Shown shown(c.root);
        EXPECT_EQ(shown.reads("Hello"), c.read) << c.what;
    }
}

// Classic views: a hidden one shows nothing; a clipping one (a pager) shows a page only where it
// lies inside it, and a page bridged into a tree stands where the tree placed it.
TEST(TextsOnScreen, PagesAreReadWhereTheyShowInsideTheViewsThatClipThem) {
    struct Case {
        const char* what;
        Point pagerCentre;
        Point pageOrigin;
        bool read;
    };
    // The pager is 40 points square; its pages are as large.
    const Case cases[] = {
        {"in place", {50, 50}, {0, 0}, true},
        {"turned a quarter out", {50, 50}, {10, 0}, true},
        {"turned out, still inside the window", {50, 50}, {30, 0}, false},
        {"below the pager", {50, 50}, {0, 40}, false},
        {"in place in a pager mostly beyond the window's edge", {110, 50}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        ClippedPage page;
        page.pageOrigin = c.pageOrigin;
        Shown shown(AnyView(page).frame(40, 40).position(c.pagerCentre.x, c.pagerCentre.y));
        EXPECT_EQ(shown.reads("Page"), c.read) << c.what;
    }

    Shown shown(Text("Hello"));
    ASSERT_TRUE(shown.reads("Hello"));
    shown.hosting->hostingView().isHidden = true;
    EXPECT_FALSE(shown.reads("Hello")) << "hidden";
}

// What is read is what was drawn last: a change shows once the window has drawn it.
TEST(TextsOnScreen, WhatIsReadIsWhatWasDrawnLast) {
    Shown shown(Text("Before"));
    shown.hosting->setRootView(Text("After"));
    EXPECT_TRUE(shown.reads("Before"));
    EXPECT_FALSE(shown.reads("After"));
    shown.draw();
    EXPECT_FALSE(shown.reads("Before"));
    EXPECT_TRUE(shown.reads("After"));
}
