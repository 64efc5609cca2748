#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Binding.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/PageViewController.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/ViewControllerRepresentable.hpp"

namespace ovrix {

class PageViewCoordinator;

// The horizontal pager: the platform's page view controller showing one page of a fixed list at a
// time, each page in a hosting controller of its own built once. When the bound index changes it
// turns to that page in one slide, backwards when the index lies below the page shown, forwards
// otherwise; an index outside the pages leaves the page shown. With swipe navigation a completed
// swipe writes the new index back. The pages, style and swipe setting are those of the first value.
class PageView
    : public platform::ViewControllerRepresentable<PageView, platform::PageViewController, PageViewCoordinator> {
public:
    PageView(platform::Binding<int> currentPage, platform::PageTransitionStyle style, std::vector<platform::AnyView> pages,
             bool enableSwipeNavigation = true);
    // The scroll style.
    PageView(platform::Binding<int> currentPage, std::vector<platform::AnyView> pages, bool enableSwipeNavigation = true);

    std::shared_ptr<PageViewCoordinator> makeCoordinator() const;
    std::shared_ptr<platform::PageViewController> makeViewController(Context& context) const;
    void updateViewController(platform::PageViewController& pager, Context& context) const;

    platform::Binding<int> currentPage;
    platform::PageTransitionStyle style = platform::PageTransitionStyle::scroll;
    std::vector<platform::AnyView> pages;
    bool enableSwipeNavigation = true;
};

// The pager's data source and delegate: one hosting controller per page, made once.
class PageViewCoordinator : public platform::PageViewControllerDataSource, public platform::PageViewControllerDelegate {
public:
    PageViewCoordinator(PageView parent, const std::vector<platform::AnyView>& pages);

    std::shared_ptr<platform::ViewController> viewControllerBefore(platform::PageViewController&,
                                                                   platform::ViewController& page) override;
    std::shared_ptr<platform::ViewController> viewControllerAfter(platform::PageViewController&,
                                                                  platform::ViewController& page) override;
    // After a completed swipe, the index of the page now shown goes to the caller.
    void didFinishAnimating(platform::PageViewController& pager, bool finished,
                            const std::vector<std::shared_ptr<platform::ViewController>>& previous,
                            bool completed) override;

    // The position of `page` among the controllers, if it is one of them.
    std::optional<long> indexOf(const platform::ViewController* page) const;
    // Gives every page the environment the pager stands in (the host's theme among it), when it changed.
    void handOn(const platform::EnvironmentValues& environment);

    PageView parent;
    std::vector<std::shared_ptr<platform::ViewController>> controllers;

private:
    std::optional<platform::EnvironmentValues> handedOn_;
};

// Three coloured pages over blue, turned by buttons (swipes off).
class PageViewDemo : public platform::View<PageViewDemo> {
public:
    platform::AnyView body() const override;

private:
    platform::State<int> currentPage{0};
};

// A page of the demo: its colour at half opacity, with buttons that move the index.
class DemoPage : public platform::View<DemoPage> {
public:
    DemoPage(platform::Color color, platform::Binding<int> currentPage)
        : color(color), currentPage(std::move(currentPage)) {}
    platform::AnyView body() const override;

    platform::Color color;
    platform::Binding<int> currentPage;
};

struct PageViewDemo_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
