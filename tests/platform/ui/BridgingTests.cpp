/*
 * Checks the two directions of mixing declarative views with classic ones: controllers and
 * platform views wrapped as nodes of a tree, and trees hosted inside a window's controllers. The
 * wrappers create their object in a make hook and bring it up to date in an update hook, with a
 * coordinator carrying state between the two. Most window cases follow one cycle: change a root
 * view or a model, let the window update or render, then look at pixels, frames or flags. Windows
 * made key or added to the shared Application are removed again, since that list outlives a single
 * test. Where time or posted work matters, a ManualClock moves it forward by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/combine/Published.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/PageViewController.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/ViewControllerRepresentable.hpp"
#include "platform/ui/ViewRepresentable.hpp"
#include "platform/ui/Window.hpp"

using namespace platform;

namespace {

constexpr Pixel red{255, 0, 0, 255};
constexpr Pixel white{255, 255, 255, 255};

// The default differs from the "themed" value the test sets, so the logged text tells whether the
// environment reached the make hook.
struct LabelKey {
    using Value = std::string;
    static std::string defaultValue() { return "none"; }
};

struct CallLog {
    std::vector<std::string> calls;
};

struct Coordinator {
    int id = 0;
};

class PagerLikeController : public ViewController {};

// Records the order of its hooks in a log shared by the successive values of the view. The make
// hook sets the coordinator's id to 7 and the update hook logs it, so a fresh coordinator handed
// to an update would show up as "coordinator 0".
struct Wrapped : ViewControllerRepresentable<Wrapped, PagerLikeController, Coordinator> {
    std::shared_ptr<CallLog> log;
    int value = 0;
    Wrapped(std::shared_ptr<CallLog> log, int value) : log(std::move(log)), value(value) {}
    std::shared_ptr<Coordinator> makeCoordinator() const {
        log->calls.push_back("coordinator");
        return std::make_shared<Coordinator>();
    }
    std::shared_ptr<PagerLikeController> makeViewController(Context& context) const {
        log->calls.push_back("make " + context.environment.get<LabelKey>());
        context.coordinator->id = 7;
        return std::make_shared<PagerLikeController>();
    }
    void updateViewController(PagerLikeController&, Context& context) const {
        log->calls.push_back("update " + std::to_string(value) + " coordinator " + std::to_string(context.coordinator->id));
    }
};

struct RedSquare : ViewRepresentable<RedSquare, PlatformView> {
    // The slot is shared by copies of this view, so the test can reach the view made by the copy
    // inside the tree. It holds a weak pointer, so the slot does not keep that view alive.
    std::shared_ptr<std::weak_ptr<PlatformView>> made = std::make_shared<std::weak_ptr<PlatformView>>();
    std::shared_ptr<PlatformView> makeView(Context&) const {
        auto view = std::make_shared<PlatformView>();
        *made = view;
        return view;
    }
    // The colour is set here and not in makeView, so red pixels also prove that the update hook
    // ran.
    void updateView(PlatformView& view, Context&) const { view.backgroundColor = Color{1, 0, 0, 1}; }
};

Pixel at(const Bitmap& b, double x, double y) { return b.pixel(static_cast<int>(x), static_cast<int>(y)); }

}  // namespace

TEST(Bridging, ControllerRepresentableMakesOnceUpdatesOnEveryValueAndReleasesWithItsIdentity) {
    auto log = std::make_shared<CallLog>();
    TreeHost host(Wrapped(log, 1).environment<LabelKey>(std::string("themed")), {100, 100});
    host.update();
    Node* node = host.findType<Wrapped>();
    ASSERT_NE(node, nullptr);
    // Held weakly, so that the expiry check at the end depends on the tree letting go and not on
    // this test.
    std::weak_ptr<PagerLikeController> controller = Wrapped::controllerOf(*node);
    ASSERT_FALSE(controller.expired());

    // The same view type in the same place keeps its identity: the coordinator and controller
    // stay, and the new value 2 brings just one more update.
    host.setRootView(Wrapped(log, 2).environment<LabelKey>(std::string("themed")));
    host.update();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"coordinator", "make themed", "update 1 coordinator 7",
                                                    "update 2 coordinator 7"}));

    // A root of another type ends the wrapped view's identity, which releases the controller.
    host.setRootView(EmptyView());
    host.update();
    EXPECT_TRUE(controller.expired());
}

TEST(Bridging, RepresentedViewIsDrawnInItsFrameAndFindsItsWindowThroughTheHost) {
    RedSquare square;
    auto made = square.made;
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto hosting = std::make_shared<HostingController>(ZStack({ColorView(Color::white()), square.frame(40, 40)}));
    window->setRootViewController(hosting);
    window->makeKeyAndVisible();

    Canvas canvas(100, 100);
    window->render(canvas);
    Bitmap b = canvas.makeBitmap();
    // The 40 by 40 square is centred in 100 by 100, so it starts at (100 - 40) / 2 = 30 and ends
    // at 70. Points 50 and 31 fall inside it, while x = 25 lies left of it and shows the white
    // backing.
    EXPECT_EQ(at(b, 50, 50), red);
    EXPECT_EQ(at(b, 25, 50), white);
    EXPECT_EQ(at(b, 31, 31), red);
    auto view = made->lock();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), (Rect{30, 30, 40, 40}));
    EXPECT_EQ(view->window(), window.get());
    Application::shared().removeWindow(*window);
}

TEST(Bridging, HostingControllerFillsItsParentAndSeesTheSafeAreaItCovers) {
    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    window->safeAreaInsets = {47, 0, 34, 0};
    auto parent = std::make_shared<ViewController>();
    window->setRootViewController(parent);
    auto hosting = std::make_shared<HostingController>(ColorView(Color::white()));
    // Containment goes in this order: link the controllers, size and insert the view, then report
    // the move as done. Taking the child out below mirrors it, with willMove(nullptr) before the
    // view and the link are removed.
    parent->addChild(hosting);
    hosting->view()->setFrame(parent->view()->bounds());
    parent->view()->addSubview(hosting->view());
    hosting->didMove(parent.get());
    EXPECT_EQ(hosting->parent(), parent.get());
    ASSERT_EQ(parent->children().size(), 1u);

    window->setFrame({0, 0, 400, 800});  // flexible views follow the window
    Canvas canvas(400, 800);
    window->render(canvas);
    EXPECT_EQ(hosting->view()->frame(), (Rect{0, 0, 400, 800}));
    // The hosted view covers the whole window, so the tree gets the window's insets undiminished,
    // even after the resize.
    EXPECT_EQ(hosting->hostingView().host().graph().safeArea(), (EdgeInsets{47, 0, 34, 0}));

    hosting->willMove(nullptr);
    hosting->view()->removeFromSuperview();
    hosting->removeFromParent();
    EXPECT_EQ(hosting->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
}

TEST(Bridging, ClassicViewsReparentReorderLayOutAgainAndHitTest) {
    auto a = std::make_shared<PlatformView>(Rect{0, 0, 100, 100});
    auto b = std::make_shared<PlatformView>(Rect{0, 0, 100, 100});
    auto child = std::make_shared<PlatformView>(Rect{10, 10, 20, 20});
    auto other = std::make_shared<PlatformView>(Rect{10, 10, 20, 20});
    a->addSubview(child);
    // Adding a view to a second parent takes it out of the first, so it never has two superviews.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(child->superview(), b.get());
    b->addSubview(other);
    // Both subviews have the same frame, so stacking order alone decides the hit: the one added
    // last is in front until child is raised.
    EXPECT_EQ(b->hitTest({15, 15}), other.get());
    b->bringSubviewToFront(*child);
    EXPECT_EQ(b->hitTest({15, 15}), child.get());
    child->isUserInteractionEnabled = false;
    // A view with interaction turned off is passed over, and the touch falls to the sibling behind
    // it.
    EXPECT_EQ(b->hitTest({15, 15}), other.get());
    EXPECT_EQ(b->hitTest({150, 15}), nullptr);

    // Settles the layout first, so the flag seen below can come only from adding the sublayer.
    b->layoutIfNeeded();
    EXPECT_FALSE(b->needsLayout());
    b->layer().addSublayer(std::make_shared<Layer>());
    EXPECT_TRUE(b->needsLayout());
}

TEST(Bridging, KeyWindowIsTheFirstListedKeyWindowAndThereMayBeNone) {
    auto first = std::make_shared<Window>(Rect{0, 0, 10, 10});
    auto second = std::make_shared<Window>(Rect{0, 0, 10, 10});
    Application::shared().addWindow(first);
    // Listing a window does not make it key. This also relies on earlier tests having left no key
    // window in the shared application.
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
    second->makeKeyAndVisible();
    EXPECT_EQ(Application::shared().keyWindow(), second);
    // Making one window key takes the status from the other, so second is no longer key although
    // it is still listed.
    first->makeKeyAndVisible();
    EXPECT_EQ(Application::shared().keyWindow(), first);
    EXPECT_FALSE(second->isKeyWindow());
    Application::shared().removeWindow(*first);
    Application::shared().removeWindow(*second);
}

namespace {

// Shows one page out of a shared list. The page controllers live in that list and not in the view
// value, so a new value with another index turns to an existing controller.
struct PagerShowing : ViewControllerRepresentable<PagerShowing, PageViewController> {
    std::shared_ptr<std::vector<std::shared_ptr<ViewController>>> pages;
    std::size_t page = 0;
    PagerShowing(std::shared_ptr<std::vector<std::shared_ptr<ViewController>>> pages, std::size_t page)
        : pages(std::move(pages)), page(page) {}
    std::shared_ptr<PageViewController> makeViewController(Context&) const { return std::make_shared<PageViewController>(); }
    void updateViewController(PageViewController& pager, Context&) const {
        // The pager is empty on the first update, so the first page appears without a turn; later
        // updates find a page there and animate.
        const bool animated = !pager.viewControllers().empty();
        pager.setViewControllers({(*pages)[page]}, PageNavigationDirection::forward, animated);
    }
};

}  // namespace

TEST(Bridging, AWindowKeepsDrawingWhileABridgedPagerTurns) {
    ManualClock clock;
    auto pages = std::make_shared<std::vector<std::shared_ptr<ViewController>>>();
    for (int i = 0; i < 2; ++i) pages->push_back(std::make_shared<ViewController>());
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto hosting = std::make_shared<HostingController>(PagerShowing(pages, 0));
    window->setRootViewController(hosting);
    Canvas canvas(100, 100);
    window->render(canvas);
    EXPECT_FALSE(window->isAnimating());

    hosting->setRootView(PagerShowing(pages, 1));
    // This render passes the new page index to the pager, which starts the turn, so the window
    // reports that it is animating.
    window->render(canvas);
    EXPECT_TRUE(window->isAnimating());
    // Moves the clock by exactly one turn; the next render then finds the animation finished and
    // the second page in the window.
    clock.advance(PageViewController::turnDuration);
    window->render(canvas);
    EXPECT_FALSE(window->isAnimating());
    EXPECT_EQ((*pages)[1]->view()->window(), window.get());
}

namespace {

struct PagesCoordinator : PageViewControllerDataSource {
    std::vector<std::shared_ptr<ViewController>> pages;
    // Finds the page by address and steps by the given offset. With two pages, stepping -1 from
    // index 0 gives -1 and stepping 1 from index 1 gives 2; both are out of range and return null,
    // as does a page that is not in the list.
    std::shared_ptr<ViewController> neighbour(ViewController& page, int by) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].get() != &page) continue;
            // Signed arithmetic is needed here: in an unsigned type, 0 - 1 would wrap to a huge
            // index and the check for j < 0 could not work.
            const long j = static_cast<long>(i) + by;
            return j < 0 || j >= static_cast<long>(pages.size()) ? nullptr : pages[static_cast<std::size_t>(j)];
        }
        return nullptr;
    }
    std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& p) override { return neighbour(p, -1); }
    std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& p) override { return neighbour(p, 1); }
};

// Keeps its pages in the coordinator, which also serves as the pager's data source. The first page
// is set in the make hook and the update hook is empty, so an update of the tree does not undo a
// page the user has turned to.
struct SwipePager : ViewControllerRepresentable<SwipePager, PageViewController, PagesCoordinator> {
    std::shared_ptr<PageViewController> makeViewController(Context& context) const {
        for (auto color : {Color::white(), Color::black()}) {
            context.coordinator->pages.push_back(std::make_shared<HostingController>(ColorView(color)));
        }
        auto pager = std::make_shared<PageViewController>();
        pager->dataSource = context.coordinator;
        pager->setViewControllers({context.coordinator->pages[0]}, PageNavigationDirection::forward, false);
        return pager;
    }
    void updateViewController(PageViewController&, Context&) const {}
};

}  // namespace

TEST(Bridging, ATouchOnAHostedPageReachesTheBridgedPagerUnderIt) {
    ManualClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto hosting = std::make_shared<HostingController>(ZStack({SwipePager().padding(10)}));
    window->setRootViewController(hosting);
    Canvas canvas(100, 100);
    window->render(canvas);
    Node* node = hosting->hostingView().host().findType<SwipePager>();
    ASSERT_NE(node, nullptr);
    auto pager = SwipePager::controllerOf(*node);
    auto first = pager->viewControllers().front();

    EXPECT_EQ(window->hitTest({50, 50}), first->view().get());
    // The padding of 10 on each side puts the pager, and so its page, at (10, 10).
    EXPECT_EQ(first->view()->originIn(), (Point{10, 10}));
    // A drag of 65 points to the left, from x = 85 to 20, asks for the page after the first; once
    // the turn's time has passed, another controller is in front.
    window->sendTouch(Window::TouchPhase::began, {85, 50});
    window->sendTouch(Window::TouchPhase::moved, {40, 50});
    window->sendTouch(Window::TouchPhase::ended, {20, 50});
    clock.advance(PageViewController::turnDuration);
    EXPECT_NE(pager->viewControllers().front(), first);
}

namespace {

// A camera page's model: a frame count the page reads at every frame, and a verdict it shows.
class Model : public ObservableObject {
public:
    Published<int> frame{*this, 0};
    Published<bool> approved{*this, false};
};

// Reads the frame count and discards it, so a new count evaluates the body again although the
// colour depends on the verdict alone. That gives the tests an evaluation that changes nothing on
// screen.
struct Verdict : View<Verdict> {
    ObservedObject<Model> model;
    explicit Verdict(std::shared_ptr<Model> m) : model(std::move(m)) {}
    AnyView body() const override {
        (void)model->frame.get();
        return ColorView(model->approved.get() ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
    }
};

// A window showing a verdict on the model, drawn once; taken off the screen at the end.
struct VerdictWindow {
    // Members are initialised in declaration order and hosting is built from model, so model has
    // to stay above it.
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    std::shared_ptr<HostingController> hosting = std::make_shared<HostingController>(Verdict(model));
    Canvas canvas{100, 100};
    VerdictWindow() {
        window->setRootViewController(hosting);
        window->makeKeyAndVisible();
        window->render(canvas);
        // Drops the request left from opening the window, so a later one comes from a change made
        // by the test.
        window->clearNeedsDisplay();
    }
    ~VerdictWindow() { Application::shared().removeWindow(*window); }
    const ViewGraph& graph() const { return hosting->hostingView().host().graph(); }
};

}  // namespace

// A body evaluated again to what the window shows asks for no frame: only a change of the drawing
// does (a page observing its whole session evaluates at every camera frame).
TEST(Bridging, AHostedTreeAsksForAFrameOnlyWhenWhatItDrawsChanges) {
    ManualClock clock;
    VerdictWindow shown;
    const std::size_t evaluations = shown.graph().bodyEvaluations();
    shown.model->frame = 1;
    clock.runUntilIdle();
    // Evaluated in the window's update before a frame, where a frame would evaluate it: what its
    // actions post is served after that frame, not before it.
    EXPECT_EQ(shown.graph().bodyEvaluations(), evaluations);
    // The new count is read here, but the colour is still red, so the body runs and no frame is
    // requested.
    shown.window->update();
    EXPECT_FALSE(shown.window->needsDisplay());
    EXPECT_GT(shown.graph().bodyEvaluations(), evaluations) << "evaluated in the window's update";

    // Now the colour goes from red to green, a change in the drawing, and the same steps do
    // request a frame.
    shown.model->approved = true;
    clock.runUntilIdle();
    shown.window->update();
    EXPECT_TRUE(shown.window->needsDisplay());
    shown.window->render(shown.canvas);
    EXPECT_EQ(shown.canvas.makeBitmap().pixel(50, 50), (Pixel{0, 255, 0, 255}));
}

// Asking whether a frame is due only answers: the trees' pending work is the window's update, which
// a host calls before it asks. A host that only asks would see nothing change.
TEST(Bridging, AskingWhetherAFrameIsDueRunsNoTreesWork) {
    ManualClock clock;
    VerdictWindow shown;
    const ViewGraph& graph = shown.graph();
    auto& window = shown.window;

    const std::size_t evaluations = graph.bodyEvaluations();
    shown.model->approved = true;
    clock.runUntilIdle();
    EXPECT_FALSE(window->needsDisplay());
    // Asked twice, to show that the first question did not set off work that a second one would
    // see.
    EXPECT_FALSE(window->needsDisplay());
    EXPECT_EQ(graph.bodyEvaluations(), evaluations) << "asking evaluated the tree";

    // The pending change is picked up here: the body runs, the colour differs, and only now is a
    // frame due.
    window->update();
    EXPECT_GT(graph.bodyEvaluations(), evaluations);
    EXPECT_TRUE(window->needsDisplay());
}
