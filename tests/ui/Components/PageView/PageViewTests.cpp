#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Window.hpp"
#include "ui/Components/PageView/PageView.hpp"
#include "ui/Components/PageView/SafeSubscript.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;

namespace {

struct Probe {
    std::optional<State<int>> page;
    std::optional<State<int>> build;  // a new value of the pages each time it changes
    std::vector<double> radiiSeen;    // the card radius each page read
};

// A page that notes the theme it sees.
struct ProbePage : View<ProbePage> {
    Environment<OvrixThemeConfiguration> theme;
    std::string label;
    std::shared_ptr<Probe> probe;
    ProbePage(std::string l, std::shared_ptr<Probe> p) : label(std::move(l)), probe(std::move(p)) {}
    AnyView body() const override {
        probe->radiiSeen.push_back(theme->cardCornerRadius());
        return ZStack({ColorView(Color::white()), Text::verbatim(label)});
    }
};

// Six pages named "Page k (b)", b the build they were made in.
struct PagerScreen : View<PagerScreen> {
    std::shared_ptr<Probe> probe;
    bool swipe;
    State<int> page{0};
    State<int> build{0};
    PagerScreen(std::shared_ptr<Probe> p, bool s) : probe(std::move(p)), swipe(s) {}
    AnyView body() const override {
        probe->page = page;
        probe->build = build;
        std::vector<AnyView> pages;
        for (int k = 0; k < 6; ++k) {
            pages.push_back(ProbePage("Page " + std::to_string(k) + " (" + std::to_string(*build) + ")", probe));
        }
        return PageView(page.binding(), std::move(pages), swipe);
    }
};

OvrixThemeConfiguration themeWithRadius(double radius) { return OvrixThemeConfiguration({.cardCornerRadius = radius}); }

// The screen in a window, drawn at each step as a window host would.
struct PagerWindow {
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    std::shared_ptr<HostingController> hosting;
    Canvas canvas{390, 844};
    bool swipe;

    explicit PagerWindow(bool swipe = false, double radius = 12) : swipe(swipe) {
        hosting = std::make_shared<HostingController>(applyTheme(PagerScreen(probe, swipe), themeWithRadius(radius)));
        window->setRootViewController(hosting);
        draw();
    }
    void draw() { window->render(canvas); }
    void setPage(int k) {
        probe->page->set(k);
        draw();
    }
    std::shared_ptr<PageViewController> pager() {
        return PageView::controllerOf(*hosting->hostingView().host().findName("ViewControllerRepresentable"));
    }
    PageViewCoordinator& coordinator() { return *std::dynamic_pointer_cast<PageViewCoordinator>(pager()->delegate.lock()); }
    const std::shared_ptr<ViewController>& page(int k) { return coordinator().controllers[static_cast<std::size_t>(k)]; }
    bool onScreen(int k) { return page(k)->parent() == pager().get(); }
    double x(int k) { return page(k)->view()->frame().origin.x; }
    // The page on screen, by what it shows.
    std::string shownText() {
        auto& host = static_cast<HostingController&>(*pager()->viewControllers().front()).hostingView().host();
        for (int k = 0; k < 6; ++k) {
            for (int b = 0; b < 3; ++b) {
                const std::string label = "Page " + std::to_string(k) + " (" + std::to_string(b) + ")";
                if (host.findText(label)) return label;
            }
        }
        return "";
    }
    int pagesOnScreen() {
        int n = 0;
        for (int k = 0; k < 6; ++k) n += onScreen(k) ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(PageView, ShowsTheFirstPageAtOnceAndTurnsStraightToEachNewIndexForwardOrBack) {
    ManualClock clock;
    PagerWindow w;
    EXPECT_EQ(w.shownText(), "Page 0 (0)");
    EXPECT_FALSE(w.pager()->isTurning());
    EXPECT_EQ(w.pager()->transitionStyle(), PageTransitionStyle::scroll);
    EXPECT_TRUE(w.pager()->dataSource.expired());  // no swipes in the flow

    struct Turn {
        int from;
        int to;
        bool forward;  // the new page comes in from the trailing side
    };
    w.setPage(1);
    clock.advance(PageViewController::turnDuration);
    for (Turn t : {Turn{1, 4, true}, Turn{4, 2, false}, Turn{2, 3, true}, Turn{3, 0, false}}) {
        SCOPED_TRACE(std::to_string(t.from) + " to " + std::to_string(t.to));
        w.setPage(t.to);
        clock.advance(PageViewController::turnDuration / 2);
        w.draw();
        EXPECT_TRUE(w.pager()->isTurning());
        EXPECT_EQ(w.pagesOnScreen(), 2);  // no page in between
        EXPECT_TRUE(w.onScreen(t.from) && w.onScreen(t.to));
        EXPECT_EQ(w.x(t.to) > 0, t.forward);
        EXPECT_EQ(w.x(t.from) < 0, t.forward);
        EXPECT_DOUBLE_EQ(std::abs(w.x(t.from)) + std::abs(w.x(t.to)), 390);
        clock.advance(PageViewController::turnDuration / 2);
        w.draw();
        EXPECT_FALSE(w.pager()->isTurning());
        EXPECT_EQ(w.pagesOnScreen(), 1);
        EXPECT_EQ(w.x(t.to), 0);
        EXPECT_EQ(w.probe->page->get(), t.to);
    }
}

TEST(PageView, ASetOfThePageShownDoesNothingAndNeverCutsARunningTurnShort) {
    ManualClock clock;
    PagerWindow w;
    w.setPage(1);
    clock.advance(0.1);
    w.draw();
    const double midway = w.x(1);
    ASSERT_GT(midway, 0);  // coming in from the trailing side

    // The caller is evaluated again while the turn runs (a flag of its own changed).
    w.probe->build->set(1);
    w.draw();
    EXPECT_TRUE(w.pager()->isTurning());
    EXPECT_EQ(w.x(1), midway);
    w.setPage(1);
    EXPECT_TRUE(w.pager()->isTurning());
    clock.advance(PageViewController::turnDuration - 0.1);
    w.draw();
    EXPECT_FALSE(w.pager()->isTurning());
    EXPECT_EQ(w.shownText(), "Page 1 (0)");  // the pages are those of the first value

    // A change while a turn runs is measured from the page that turn goes to.
    w.setPage(4);
    clock.advance(0.1);
    w.setPage(2);
    clock.advance(0.1);
    w.draw();
    EXPECT_TRUE(w.onScreen(4) && w.onScreen(2));
    EXPECT_FALSE(w.onScreen(1));
    EXPECT_LT(w.x(2), 0);  // back from 4: the lower page comes in from the leading side
    clock.advance(PageViewController::turnDuration);
    w.draw();

    // Indices outside the pages leave the page shown and the bound value as it is.
    for (int outside : {6, -1}) {
        w.setPage(outside);
        EXPECT_FALSE(w.pager()->isTurning());
        EXPECT_EQ(w.shownText(), "Page 2 (0)");
        EXPECT_EQ(w.probe->page->get(), outside);
    }
    w.setPage(5);
    EXPECT_TRUE(w.pager()->isTurning());
    EXPECT_TRUE(w.onScreen(2) && w.onScreen(5));
}

TEST(PageView, EachPageIsBuiltOnceAndSeesTheThemeOfTheScreenThePagerStandsIn) {
    ManualClock clock;
    PagerWindow w(false, 25);
    const std::vector<std::shared_ptr<ViewController>> made = w.coordinator().controllers;
    EXPECT_EQ(made.size(), 6u);
    ASSERT_FALSE(w.probe->radiiSeen.empty());
    EXPECT_EQ(w.probe->radiiSeen.back(), 25);

    // A page turned to later sees it too, and so does every page after the host's theme changes.
    w.setPage(3);
    clock.advance(PageViewController::turnDuration);
    w.draw();
    EXPECT_EQ(w.probe->radiiSeen.back(), 25);
    w.hosting->setRootView(applyTheme(PagerScreen(w.probe, false), themeWithRadius(30)));
    w.draw();
    EXPECT_EQ(w.probe->radiiSeen.back(), 30);
    EXPECT_EQ(w.coordinator().controllers, made);
    EXPECT_EQ(w.shownText(), "Page 3 (0)");
}

TEST(PageView, ACompletedSwipeWritesTheIndexBackOnlyWhenSwipesAreOn) {
    struct Case {
        bool swipe;
        int start;
        double toX;  // the drag goes from x = 300 to here
        int page;    // the bound index afterwards
    };
    const std::vector<Case> cases{
        {true, 2, 50, 3},    // to the next page
        {true, 2, 250, 2},   // released before half-way: slides back
        {true, 5, 50, 5},    // nothing after the last page
        {false, 2, 50, 2},   // the flow: no swipes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.swipe) + " from " + std::to_string(c.start) + " to x " + std::to_string(c.toX));
        ManualClock clock;
        PagerWindow w(c.swipe);
        w.setPage(c.start);
        clock.advance(PageViewController::turnDuration);
        w.draw();
        w.window->sendTouch(Window::TouchPhase::began, {300, 600});
        w.window->sendTouch(Window::TouchPhase::moved, {(300 + c.toX) / 2, 600});
        w.window->sendTouch(Window::TouchPhase::ended, {c.toX, 600});
        clock.advance(PageViewController::turnDuration);
        w.draw();
        EXPECT_EQ(w.probe->page->get(), c.page);
        EXPECT_EQ(w.shownText(), "Page " + std::to_string(c.page) + " (0)");
        EXPECT_FALSE(w.pager()->isTurning());
    }
}

TEST(SafeSubscript, GivesNothingOutsideTheValidIndices) {
    const std::vector<int> none;
    const std::vector<int> three{7, 8, 9};
    EXPECT_EQ(safeSubscript(none, 0), std::nullopt);
    EXPECT_EQ(safeSubscript(three, -1), std::nullopt);
    EXPECT_EQ(safeSubscript(three, 3), std::nullopt);
    EXPECT_EQ(safeSubscript(three, 2), 9);
}
