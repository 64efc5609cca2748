/*
 * Drives a page view controller through animated turns and touch swipes, with a manual clock
 * standing in for real time. Each test puts a first page in place without animation, starts a turn
 * or a drag, advances the clock, then reads page positions, parents and the front page. In the
 * swipe test one object serves as both data source and delegate, so the pages it offers and the
 * outcomes it records can be checked together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/PageViewController.hpp"

using namespace platform;

namespace {

struct Pager {
    std::shared_ptr<PageViewController> pager = std::make_shared<PageViewController>();
    std::vector<std::shared_ptr<ViewController>> pages;
    Pager() {
        // The width of 100 makes one point of horizontal movement one percent of a page, which the
        // expected positions and swipe distances rely on.
        pager->view()->setFrame({0, 0, 100, 200});
        for (int i = 0; i < 6; ++i) pages.push_back(std::make_shared<ViewController>());
    }
    double x(int page) { return pages[static_cast<std::size_t>(page)]->view()->frame().origin.x; }
    // A page counts as on screen while it is a child of the pager, wherever its frame lies.
    bool onScreen(int page) { return pages[static_cast<std::size_t>(page)]->parent() == pager.get(); }
};

struct Neighbours : PageViewControllerDataSource, PageViewControllerDelegate {
    // Not owned, and must be set before the first swipe, since step() dereferences it unchecked.
    std::vector<std::shared_ptr<ViewController>>* pages = nullptr;
    std::vector<bool> completions;
    // Finds the page by address and returns the one `by` places away. The index is signed so that
    // stepping back from page 0 gives -1 and nullptr instead of wrapping round; from page 5 of
    // six, a step of 1 gives 6, also nullptr.
    std::shared_ptr<ViewController> step(ViewController& page, int by) {
        for (std::size_t i = 0; i < pages->size(); ++i) {
            if ((*pages)[i].get() != &page) continue;
            const auto j = static_cast<long>(i) + by;
            if (j < 0 || j >= static_cast<long>(pages->size())) return nullptr;
            return (*pages)[static_cast<std::size_t>(j)];
        }
        return nullptr;
    }
    std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& page) override {
        return step(page, -1);
    }
    std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& page) override {
        return step(page, 1);
    }
    void didFinishAnimating(PageViewController&, bool, const std::vector<std::shared_ptr<ViewController>>&,
                            bool completed) override {
        completions.push_back(completed);
    }
};

}  // namespace

TEST(PageView, AnimatedTurnGoesStraightToThePageInTheGivenDirection) {
    struct Case {
        int from;
        int to;
        PageNavigationDirection direction;
        bool enteringFromTrailing;
    };
    for (Case c : {Case{1, 4, PageNavigationDirection::forward, true}, Case{4, 2, PageNavigationDirection::reverse, false}}) {
        ManualClock clock;
        Pager p;
        int completions = 0;
        p.pager->setViewControllers({p.pages[static_cast<std::size_t>(c.from)]}, PageNavigationDirection::forward, false);
        // Counts only calls that report a finished turn, so the final count of 1 rules out both a
        // missing and a repeated success.
        p.pager->setViewControllers({p.pages[static_cast<std::size_t>(c.to)]}, c.direction, true,
                                    [&](bool finished) { completions += finished ? 1 : 0; });
        clock.advance(PageViewController::turnDuration / 2);
        // Brings the frames up to the clock's new time before they are read.
        p.pager->layoutPages();
        EXPECT_TRUE(p.pager->isTurning());
        EXPECT_EQ(p.pager->children().size(), 2u);  // no page in between
        if (c.enteringFromTrailing) {
            EXPECT_LT(p.x(c.from), 0);
            EXPECT_GT(p.x(c.to), 0);
        } else {
            EXPECT_GT(p.x(c.from), 0);
            EXPECT_LT(p.x(c.to), 0);
        }
        // The pages stay side by side, one width apart: if one has moved out by d, the other is
        // 100 - d from its place, so the sum is 100 at whatever progress the turn has reached.
        EXPECT_DOUBLE_EQ(std::abs(p.x(c.from)) + std::abs(p.x(c.to)), 100);
        clock.advance(PageViewController::turnDuration / 2);
        EXPECT_FALSE(p.pager->isTurning());
        EXPECT_EQ(p.pager->viewControllers().front(), p.pages[static_cast<std::size_t>(c.to)]);
        EXPECT_FALSE(p.onScreen(c.from));
        EXPECT_EQ(p.x(c.to), 0);
        EXPECT_EQ(completions, 1);
    }
}

TEST(PageView, SettingThePageOnScreenWithoutAnimationLeavesARunningTurnAlone) {
    ManualClock clock;
    Pager p;
    p.pager->setViewControllers({p.pages[0]}, PageNavigationDirection::forward, false);
    p.pager->setViewControllers({p.pages[1]}, PageNavigationDirection::forward, true);
    clock.advance(0.1);
    // Page 1 is already the target of the running turn, so this call must neither cut the turn
    // short nor replace the page.
    p.pager->setViewControllers({p.pages[1]}, PageNavigationDirection::forward, false);
    EXPECT_TRUE(p.pager->isTurning());
    clock.advance(PageViewController::turnDuration);
    EXPECT_EQ(p.pager->viewControllers().front(), p.pages[1]);
}

TEST(PageView, SwipeTurnsToANeighbourPastHalfWayAndReportsToTheDelegate) {
    ManualClock clock;
    Pager p;
    auto source = std::make_shared<Neighbours>();
    source->pages = &p.pages;
    p.pager->dataSource = source;
    p.pager->delegate = source;
    p.pager->setViewControllers({p.pages[0]}, PageNavigationDirection::forward, false);
    auto& view = *p.pager->view();

    view.touchesBegan({90, 50});  // to the left, 60 %: completes
    view.touchesMoved({60, 50});
    // The finger moved 30 to the left, so the next page, which waits at 100, now stands at 70.
    EXPECT_DOUBLE_EQ(p.x(1), 70);
    view.touchesEnded({30, 50});
    clock.advance(PageViewController::turnDuration);
    EXPECT_EQ(p.pager->viewControllers().front(), p.pages[1]);

    view.touchesBegan({10, 50});  // to the right, 20 %: slides back
    view.touchesEnded({30, 50});
    clock.advance(PageViewController::turnDuration);
    EXPECT_EQ(p.pager->viewControllers().front(), p.pages[1]);
    // Page 0 must be detached again after the drag towards it was abandoned.
    EXPECT_FALSE(p.onScreen(0));

    p.pager->setViewControllers({p.pages[5]}, PageNavigationDirection::forward, false);
    view.touchesBegan({90, 50});  // past the last page: nothing moves, nothing is reported
    view.touchesEnded({10, 50});
    clock.advance(PageViewController::turnDuration);
    EXPECT_EQ(p.pager->viewControllers().front(), p.pages[5]);
    // One entry for the completed swipe and one for the abandoned one; the jump to page 5 and the
    // drag past the end add none.
    EXPECT_EQ(source->completions, (std::vector<bool>{true, false}));

    p.pager->dataSource.reset();  // no data source: no swipes
    // With a data source, this 80 % drag to the right would be long enough to turn back to page 4.
    view.touchesBegan({10, 50});
    view.touchesEnded({90, 50});
    clock.advance(PageViewController::turnDuration);
    EXPECT_EQ(p.pager->viewControllers().front(), p.pages[5]);
}
