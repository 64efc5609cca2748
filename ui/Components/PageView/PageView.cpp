/*
 * Keeps a page view controller in step with a bound index. The coordinator wraps each page in a
 * hosting controller when it is created, and the identity of those controllers is what ties a page
 * to its index. A change of the index travels from the binding through updateViewController into
 * the pager; a completed swipe travels back through didFinishAnimating. The coordinator has to
 * exist before the pager is made, which takes it as delegate and, with swiping on, as data source.
 */
#include "ui/Components/PageView/PageView.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/PageView/SafeSubscript.hpp"

namespace ovrix {

using namespace platform;

PageView::PageView(Binding<int> currentPage, PageTransitionStyle style, std::vector<AnyView> pages,
                   bool enableSwipeNavigation)
    : currentPage(std::move(currentPage)), style(style), pages(std::move(pages)),
      enableSwipeNavigation(enableSwipeNavigation) {}

PageView::PageView(Binding<int> currentPage, std::vector<AnyView> pages, bool enableSwipeNavigation)
    : PageView(std::move(currentPage), PageTransitionStyle::scroll, std::move(pages), enableSwipeNavigation) {}

std::shared_ptr<PageViewCoordinator> PageView::makeCoordinator() const {
    return std::make_shared<PageViewCoordinator>(*this, pages);
}

std::shared_ptr<PageViewController> PageView::makeViewController(Context& context) const {
    auto pager = std::make_shared<PageViewController>(style, PageNavigationOrientation::horizontal);
    pager->view()->backgroundColor = Color::clear();
    // Without a data source the pager has no neighbours to swipe to, so leaving it unset is what
    // turns swiping off; turns made by the index still work.
    if (enableSwipeNavigation) pager->dataSource = context.coordinator;
    pager->delegate = context.coordinator;
    return pager;
}

void PageView::updateViewController(PageViewController& pager, Context& context) const {
    PageViewCoordinator& coordinator = *context.coordinator;
    // Done before the early return below, so that a changed environment reaches the pages even
    // when the index has not moved.
    coordinator.handOn(context.environment);
    const int target = currentPage.get();
    // These defaults serve the first call, when the pager holds none of the pages yet: the first
    // page is then set at once, without a slide.
    auto direction = PageNavigationDirection::forward;
    bool animated = false;
    // Measured against the page a running turn goes to: setting that page again (any update of the
    // caller) must neither restart nor cut short the turn in progress.
    if (auto shown = coordinator.indexOf(pager.destination().get())) {
        if (target == *shown) return;
        // With page 2 shown, a target of 0 gives a single reverse slide straight to page 0,
        // without passing page 1.
        direction = target < *shown ? PageNavigationDirection::reverse : PageNavigationDirection::forward;
        animated = true;
    }
    // With three pages, a target of −1 or 3 finds no controller, and the pager is left as it is.
    if (auto controller = safeSubscript(coordinator.controllers, target)) {
        pager.setViewControllers({*controller}, direction, animated);
    }
}

PageViewCoordinator::PageViewCoordinator(PageView parent, const std::vector<AnyView>& pages)
    : parent(std::move(parent)) {
    for (const AnyView& page : pages) {
        auto controller = std::make_shared<HostingController>(page);
        controller->view()->backgroundColor = Color::clear();
        controllers.push_back(std::move(controller));
    }
}

// Compares addresses, so a null pointer or a controller made elsewhere gives nothing; the callers
// rely on that for a pager that shows no page yet.
std::optional<long> PageViewCoordinator::indexOf(const ViewController* page) const {
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i].get() == page) return static_cast<long>(i);
    }
    return std::nullopt;
}

// A null answer means there is no page on that side, so paging stops at the first page and does
// not wrap round to the last.
std::shared_ptr<ViewController> PageViewCoordinator::viewControllerBefore(PageViewController&, ViewController& page) {
    auto i = indexOf(&page);
    if (!i || *i == 0) return nullptr;
    return safeSubscript(controllers, *i - 1).value_or(nullptr);
}

std::shared_ptr<ViewController> PageViewCoordinator::viewControllerAfter(PageViewController&, ViewController& page) {
    auto i = indexOf(&page);
    // With three pages and the last one shown, 2 + 1 equals the size and the list ends here.
    if (!i || *i + 1 == static_cast<long>(controllers.size())) return nullptr;
    return safeSubscript(controllers, *i + 1).value_or(nullptr);
}

void PageViewCoordinator::didFinishAnimating(PageViewController& pager, bool,
                                             const std::vector<std::shared_ptr<ViewController>>&, bool completed) {
    // A swipe that falls back to its old page arrives with `completed` false, and the index must
    // then stay as it was.
    if (!completed || pager.viewControllers().empty()) return;
    // If this write brings another update, the target already equals the page shown, so
    // updateViewController returns without a second turn.
    if (auto i = indexOf(pager.viewControllers().front().get())) parent.currentPage.set(static_cast<int>(*i));
}

void PageViewCoordinator::handOn(const EnvironmentValues& environment) {
    // Nothing has been handed on before the first call, so that one always goes through; later
    // calls with the same environment spare the pages the work.
    if (handedOn_ && handedOn_->isSameAs(environment)) return;
    handedOn_ = environment;
    for (const auto& controller : controllers) {
        // The unchecked cast holds because the constructor fills the list with HostingController
        // objects alone; a controller of another type added to it would make this undefined
        // behaviour.
        static_cast<HostingController&>(*controller).setEnvironment(environment);
    }
}

AnyView DemoPage::body() const {
    // Builds the action for a button: `by` is fixed here, while the index is read only when the
    // button is pressed, so each press counts from the current page.
    auto step = [currentPage = currentPage](int by) {
        return [currentPage, by] { withAnimation([&] { currentPage.set(currentPage.get() + by); }); };
    };
    return ZStack({ColorView(color.opacity(0.5)).edgesIgnoringSafeArea(Edges::all),
                   HStack({Button("Previous Page", step(-1)), Button("Next Page", step(1))})
                       .foregroundColor(Color::white())})
        .edgesIgnoringSafeArea(Edges::all);
}

AnyView PageViewDemo::body() const {
    std::vector<AnyView> pages;
    for (Color color : {Color::systemRed(), Color::systemGreen(), Color::systemBlue()}) {
        pages.push_back(DemoPage(color, currentPage.binding()));
    }
    return ZStack({ColorView(Color::systemBlue()).edgesIgnoringSafeArea(Edges::all),
                   PageView(currentPage.binding(), PageTransitionStyle::pageCurl, std::move(pages), false)
                       .edgesIgnoringSafeArea(Edges::all)});
}

AnyView PageViewDemo_Previews::previews() { return PageViewDemo(); }

}  // namespace ovrix
