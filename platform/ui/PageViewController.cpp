/*
 * Shows one page and slides to another, on request or under a drag. While a finger is down, drag_
 * holds the progress; on release it becomes a Turn, the same record an animated setViewControllers
 * starts, running on to 1 or back to 0. layoutPages derives both page positions from that state
 * and the clock before each drawing. A delayed call on the main queue ends the turn in finishTurn,
 * and until then pages_ still holds the page being left.
 */
#include "platform/ui/PageViewController.hpp"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

namespace {

// The pager's view: forwards drags and places the pages before each drawing.
class PagerView : public PlatformView {
public:
    // The pager holds this view, so the view holds the pager weakly; strong pointers both ways
    // would keep the two alive forever.
    explicit PagerView(std::weak_ptr<PageViewController> pager, Rect frame) : PlatformView(frame), pager_(std::move(pager)) {}

    // A turn moves with the clock alone, so it is reported here along with the view's own
    // animations.
    bool isAnimating() const override {
        auto pager = pager_.lock();
        return (pager && pager->isTurning()) || PlatformView::isAnimating();
    }
    void touchesBegan(Point p) override {
        if (auto pager = pager_.lock()) pager->dragBegan(p);
    }
    void touchesMoved(Point p) override {
        if (auto pager = pager_.lock()) pager->dragMoved(p);
    }
    void touchesEnded(Point p) override {
        if (auto pager = pager_.lock()) pager->dragEnded(p);
    }
    void touchesCancelled() override {
        if (auto pager = pager_.lock()) pager->dragEnded({});
    }

protected:
    void prepareForRender() override {
        if (auto pager = pager_.lock()) pager->layoutPages();
    }
    void layoutSubviews() override {
        if (auto pager = pager_.lock()) pager->layoutPages();
    }

private:
    std::weak_ptr<PageViewController> pager_;
};

// Starts and ends at rest: 0, 0.5 and 1 map to themselves, while 0.25 gives about 0.16.
double easeInOut(double t) { return t * t * (3 - 2 * t); }

}  // namespace

PageViewController::PageViewController(PageTransitionStyle style, PageNavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

PageViewController::~PageViewController() = default;

std::shared_ptr<PlatformView> PageViewController::loadView() {
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    auto view = std::make_shared<PagerView>(self, ViewController::loadView()->frame());
    view->autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
    // Pages lie partly or wholly beside the bounds during a turn and must not show there.
    view->clipsToBounds = true;
    return view;
}

// Can be called again for a page that is already in place: the child and the subview are added
// only when missing.
void PageViewController::install(const std::shared_ptr<ViewController>& page) {
    if (page->parent() != this) addChild(page);
    auto& pageView = page->view();
    pageView->autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
    if (pageView->superview() != view().get()) view()->addSubview(pageView);
    page->didMove(this);
}

void PageViewController::uninstall(const std::shared_ptr<ViewController>& page) {
    // Null and pages that are not children of this pager are ignored, so callers need not check.
    if (!page || page->parent() != this) return;
    page->willMove(nullptr);
    if (page->isViewLoaded()) page->view()->removeFromSuperview();
    page->removeFromParent();
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                            PageNavigationDirection direction, bool animated,
                                            Closure<void(bool)> completion) {
    if (controllers.empty() || !controllers.front()) return;
    auto target = controllers.front();
    auto shown = turn_ ? turn_->to : (pages_.empty() ? nullptr : pages_.front());
    // Setting the page that a running turn already heads for, without animation, leaves that turn
    // running instead of cutting it short.
    if (turn_ && !animated && target == shown) {
        if (completion) completion(true);
        return;
    }
    // Settles the running turn first. This can replace pages_, so the current page is read only
    // afterwards.
    if (turn_) finishTurn(turn_->serial);
    auto current = pages_.empty() ? nullptr : pages_.front();
    if (!animated || !current || current == target) {
        if (current && current != target) uninstall(current);
        pages_ = std::move(controllers);
        install(target);
        layoutPages();
        if (auto* w = view()->window()) w->setNeedsDisplay();
        if (completion) completion(true);
        return;
    }
    Turn turn;
    turn.from = current;
    turn.to = target;
    turn.target = std::move(controllers);
    turn.direction = direction;
    turn.duration = turnDuration;
    turn.completion = std::move(completion);
    startTurn(std::move(turn));
}

// During a turn this is the page it will end on: a swipe released at 0.3 runs back to 0, so the
// answer is the page it came from.
std::shared_ptr<ViewController> PageViewController::destination() const {
    if (turn_) return turn_->toProgress >= 1 ? turn_->to : turn_->from;
    return pages_.empty() ? nullptr : pages_.front();
}

void PageViewController::startTurn(Turn turn) {
    // The serial ties the delayed call below to this turn; if the turn ends early, the call finds
    // another serial or no turn and does nothing.
    turn.serial = ++serial_;
    turn.start = Clock::current()->now();
    // The new page needs its view in the pager before layoutPages places it.
    install(turn.to);
    // Copied now because the turn is moved from before the delayed call is made.
    const std::uint64_t serial = turn.serial;
    const double duration = turn.duration;
    turn_ = std::move(turn);
    layoutPages();
    std::weak_ptr<PageViewController> self = std::static_pointer_cast<PageViewController>(shared_from_this());
    DispatchQueue::main().asyncAfter(duration, [self, serial] {
        if (auto pager = self.lock()) pager->finishTurn(serial);
    });
    if (auto* w = view()->window()) w->setNeedsDisplay();
}

void PageViewController::finishTurn(std::uint64_t serial) {
    if (!turn_ || turn_->serial != serial) return;
    // The turn is taken out before any callback runs, so a completion handler can start the next
    // turn without this one being in the way.
    Turn turn = std::move(*turn_);
    turn_.reset();
    const bool completed = turn.toProgress >= 1;
    std::vector<std::shared_ptr<ViewController>> previous{turn.from};
    if (completed) {
        uninstall(turn.from);
        pages_ = std::move(turn.target);
    } else {
        // The swipe fell back: pages_ was never changed, so only the neighbour has to go.
        uninstall(turn.to);
    }
    layoutPages();
    if (auto* w = view()->window()) w->setNeedsDisplay();
    if (turn.completion) turn.completion(true);
    if (turn.bySwipe) {
        if (auto d = delegate.lock()) d->didFinishAnimating(*this, true, previous, completed);
    }
}

double PageViewController::progressNow() const {
    if (!turn_) return 0;
    // A drag released at full progress has nothing left to run and a duration of 0, which must not
    // be divided by.
    if (!(turn_->duration > 0)) return turn_->toProgress;
    double t = secondsOf(Clock::current()->now() - turn_->start) / turn_->duration;
    t = std::clamp(t, 0.0, 1.0);
    // From 0.6 to 1, half of the time gives 0.8.
    return turn_->fromProgress + (turn_->toProgress - turn_->fromProgress) * easeInOut(t);
}

double PageViewController::extent() {
    const Rect b = view()->bounds();
    return orientation_ == PageNavigationOrientation::horizontal ? b.width() : b.height();
}

void PageViewController::placePage(ViewController& page, double offset) {
    const Rect b = view()->bounds();
    Rect f = b;
    if (orientation_ == PageNavigationOrientation::horizontal) {
        f.origin.x = offset;
    } else {
        f.origin.y = offset;
    }
    // This runs before every drawing, so an unchanged frame is not set again.
    if (!(page.view()->frame() == f)) page.view()->setFrame(f);
    // A page slides as a whole: it may be drawn from a picture of it at rest.
    page.view()->setMovedFromRest({f.origin.x - b.origin.x, f.origin.y - b.origin.y});
}

void PageViewController::layoutPages() {
    // Measuring the extent asks for the view, so layout waits until it is loaded.
    if (!isViewLoaded()) return;
    const double w = extent();
    if (turn_ || drag_) {
        const bool forward = turn_ ? turn_->direction == PageNavigationDirection::forward
                                   : drag_->direction.value_or(PageNavigationDirection::forward) ==
                                         PageNavigationDirection::forward;
        const double p = turn_ ? progressNow() : drag_->progress;
        const double sign = forward ? -1 : 1;  // forward: the page on screen leaves towards the leading side
        auto from = turn_ ? turn_->from : (pages_.empty() ? nullptr : pages_.front());
        auto to = turn_ ? turn_->to : drag_->neighbour;
        if (from) placePage(*from, sign * w * p);
        // The second page stays one extent from the first. With a width of 400 and progress 0.25,
        // forward puts them at -100 and 300, reverse at 100 and -300.
        if (to) placePage(*to, sign * w * p - sign * w);
        return;
    }
    if (!pages_.empty()) placePage(*pages_.front(), 0);
}

void PageViewController::dragBegan(Point point) {
    // No drag starts during a turn, and the page check here is what lets dragMoved take
    // pages_.front().
    if (turn_ || dataSource.expired() || pages_.empty()) return;
    drag_ = Drag{point, 0, std::nullopt, nullptr};
}

void PageViewController::dragMoved(Point point) {
    if (!drag_) return;
    const double delta = orientation_ == PageNavigationOrientation::horizontal ? point.x - drag_->start.x
                                                                               : point.y - drag_->start.y;
    const auto direction = delta < 0 ? PageNavigationDirection::forward : PageNavigationDirection::reverse;
    if (delta == 0) {
        drag_->progress = 0;
    } else {
        // The data source is asked only when the direction changes, not at every move. Crossing
        // the start point removes the neighbour of the other side before the new one is fetched.
        if (drag_->direction != direction) {
            if (drag_->neighbour && drag_->neighbour != pages_.front()) uninstall(drag_->neighbour);
            drag_->direction = direction;
            drag_->neighbour.reset();
            if (auto source = dataSource.lock()) {
                drag_->neighbour = direction == PageNavigationDirection::forward
                                       ? source->viewControllerAfter(*this, *pages_.front())
                                       : source->viewControllerBefore(*this, *pages_.front());
            }
            if (drag_->neighbour) install(drag_->neighbour);
        }
        // No neighbour: the page stays (no wrap-around, no rubber band).
        const double w = extent();
        // Dragging 100 of 400 gives 0.25. The cap stops the pages at one full extent, and an empty
        // view gives 0 instead of a division by zero.
        drag_->progress = drag_->neighbour && w > 0 ? std::min(1.0, std::abs(delta) / w) : 0;
    }
    layoutPages();
    if (auto* w = view()->window()) w->setNeedsDisplay();
}

void PageViewController::dragEnded(Point point) {
    if (!drag_) return;
    // Takes in the release point, which may differ from the last move.
    dragMoved(point);
    Drag drag = std::move(*drag_);
    drag_.reset();
    if (!drag.neighbour || !drag.direction) {
        layoutPages();
        return;
    }
    Turn turn;
    turn.from = pages_.front();
    turn.to = drag.neighbour;
    turn.target = {drag.neighbour};
    turn.direction = *drag.direction;
    turn.fromProgress = drag.progress;
    // Exactly half way falls back; only more than half turns the page.
    turn.toProgress = drag.progress > 0.5 ? 1 : 0;
    // Time shrinks with the distance left: a release at 0.75 or at 0.25 takes a quarter of
    // turnDuration. Even at progress 0 the turn is started, since finishTurn is what removes the
    // neighbour.
    turn.duration = turnDuration * std::abs(turn.toProgress - turn.fromProgress);
    turn.bySwipe = true;
    startTurn(std::move(turn));
}

}  // namespace platform
