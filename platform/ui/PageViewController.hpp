#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/ViewController.hpp"

namespace platform {

class PageViewController;

enum class PageTransitionStyle { scroll, pageCurl };
enum class PageNavigationOrientation { horizontal, vertical };
// Forward brings the next page in from the trailing (bottom) side; reverse from the leading (top).
enum class PageNavigationDirection { forward, reverse };

// Gives the neighbours of a page for swipes; null at the ends (no wrap-around).
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& page) = 0;
    virtual std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& page) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    // After a turn driven by a swipe; `completed` is false when the page slid back.
    virtual void didFinishAnimating(PageViewController&, bool /*finished*/,
                                    const std::vector<std::shared_ptr<ViewController>>& /*previous*/,
                                    bool /*completed*/) {}
};

// Shows one page (a child controller whose view fills the pager) at a time. An animated change slides
// the page on screen out and the new one in, in the given direction, straight to it; the turn runs on
// the clock. With a data source, a horizontal drag over the pager turns to a neighbour: released past
// half-way it completes, otherwise it slides back. The pager's own view is transparent.
//
// Setting the page that is already on screen (or that a running turn goes to) without animation
// leaves a running turn alone. Any other set finishes a running turn at once first.
class PageViewController : public ViewController {
public:
    static constexpr TimeInterval turnDuration = 0.35;

    explicit PageViewController(PageTransitionStyle style = PageTransitionStyle::scroll,
                                PageNavigationOrientation orientation = PageNavigationOrientation::horizontal);
    ~PageViewController() override;

    PageTransitionStyle transitionStyle() const { return style_; }
    PageNavigationOrientation navigationOrientation() const { return orientation_; }

    // Held weakly; asked for neighbours only while set.
    std::weak_ptr<PageViewControllerDataSource> dataSource;
    std::weak_ptr<PageViewControllerDelegate> delegate;

    // The page on screen first (the target once a turn has finished).
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
    // Only the first controller is shown. `completion` gets whether the change finished.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                            PageNavigationDirection direction, bool animated,
                            Closure<void(bool)> completion = {});
    bool isTurning() const { return turn_.has_value(); }
    // The page on screen once the running turn (if any) has ended.
    std::shared_ptr<ViewController> destination() const;

    // Drags in the pager's space (the pager's view forwards its touches here).
    void dragBegan(Point point);
    void dragMoved(Point point);
    void dragEnded(Point point);

    // Places the pages for the clock's now; the pager's view calls it before drawing.
    void layoutPages();

protected:
    std::shared_ptr<PlatformView> loadView() override;

private:
    struct Turn {
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        std::vector<std::shared_ptr<ViewController>> target;
        PageNavigationDirection direction = PageNavigationDirection::forward;
        double fromProgress = 0;
        double toProgress = 1;
        TimePoint start;
        double duration = 0;
        bool bySwipe = false;
        Closure<void(bool)> completion;
        std::uint64_t serial = 0;
    };
    struct Drag {
        Point start;
        double progress = 0;
        std::optional<PageNavigationDirection> direction;
        std::shared_ptr<ViewController> neighbour;
    };

    void install(const std::shared_ptr<ViewController>& page);
    void uninstall(const std::shared_ptr<ViewController>& page);
    void startTurn(Turn turn);
    void finishTurn(std::uint64_t serial);
    double progressNow() const;
    void placePage(ViewController& page, double offset);
    double extent();

    PageTransitionStyle style_;
    PageNavigationOrientation orientation_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    std::optional<Turn> turn_;
    std::optional<Drag> drag_;
    std::uint64_t serial_ = 0;
};

}  // namespace platform
