/*
 * Lists the screens the gallery can show and turns a chosen one into a view controller. The list
 * holds the hand-written samples first and then one entry for each registered preview. Samples
 * that run a capture share one object between their make and settle callbacks. controllerFor()
 * sets the preview mode, builds the view, backs it with a canvas and hands the colour scheme to
 * the controller.
 */
#include "Catalogue.hpp"

#include "BridgedScreens.hpp"
#include "CaptureSample.hpp"
#include "PageSamples.hpp"
#include "StepPagesScreen.hpp"
#include "RuntimeSamples.hpp"
#include "Screens.hpp"
#include "TokenScreens.hpp"
#include "VolumeDragScreen.hpp"
#include "platform/foundation/DesignTimePreview.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Preview.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Previews.hpp"

using namespace platform;

namespace gallery {

std::vector<Entry> catalogue() {
    // Both callbacks of an entry hold the same shared sample, so settle waits for the run that
    // make last created, and copies of the entry keep that sample alive.
    auto capture = std::make_shared<CaptureSample>("good-capture", CaptureSample::stepOverlays);
    auto pages = std::make_shared<CaptureSample>("guided-capture", stepPagesScreen);
    auto page = [](PageSample::Page which, const std::string& name, double posterTime) {
        auto sample = std::make_shared<PageSample>(which);
        return Entry{.name = name, .make = [sample] { return sample->make(); }, .posterTime = posterTime,
                     .touches = sample->touches(), .settle = [sample](ManualClock& clock) { sample->settle(clock); }};
    };
    // Poster times follow what happens on screen. The page-turn timer first fires at 1.5 s, so
    // 1.675 s falls 0.175 s after the turn begins; confetti at 1.2 s is just past its one-second
    // burst; page-volume at 1 s comes before its scripted press at 2.0 s.
    std::vector<Entry> entries{
        {.name = "camera",
         .make =
             [] {
                 auto session = std::make_shared<FakeSession>();
                 session->frame = cameraPicture(0);
                 session->overlay = skeletonOverlay(0);
                 return cameraScreen(session);
             }},
        {.name = "alert", .make = alertScreen},
        {.name = "shapes", .make = shapesScreen},
        {.name = "confetti", .make = confettiScreen, .posterTime = 1.2},
        {.name = "page-turn", .make = pageTurnScreen, .posterTime = 1.675},
        {.name = "blur", .make = blurScreen},
        {.name = "text", .make = textScreen},
        {.name = "turn", .make = turnScreen, .posterTime = 1.4},
        {.name = "slider", .make = sliderScreen},
        {.name = "tokens", .make = tokensScreen},
        {.name = "tokens-dark", .make = tokensScreen, .colorScheme = ColorScheme::dark},
        {.name = "capture", .make = [capture] { return capture->make(); }, .posterTime = 10,
         .settle = [capture](ManualClock& clock) { capture->settle(clock); }},
        {.name = "volume-drag", .make = volumeDragScreen, .posterTime = 1.2, .touches = volumeDragScript()},
        page(PageSample::Page::volume, "page-volume", 1),
        page(PageSample::Page::leveling, "page-leveling", 5),
        page(PageSample::Page::finished, "page-finished", 3),
        page(PageSample::Page::finishedFailed, "page-finished-failed", 3),
        {.name = "capture-pages", .make = [pages] { return pages->make(); }, .posterTime = 11,
         .settle = [pages](ManualClock& clock) { pages->settle(clock); }},
    };
    // Has to come before the loop, which reads whatever the registry holds at that moment.
    ovrix::registerPreviews();
    for (const Preview& preview : PreviewRegistry::shared().previews()) {
        entries.push_back({.name = preview.name,
                           .make = preview.make,
                           .size = preview.size,
                           .safeArea = preview.safeArea,
                           .posterTime = preview.posterTime,
                           .colorScheme = preview.colorScheme,
                           .touches = preview.touches,
                           .designTimePreview = true,
                           .canvasColor = preview.canvasColor});
    }
    return entries;
}

std::shared_ptr<ViewController> controllerFor(const Entry& entry, Size windowSize) {
    // Set before entry.make() below, so that views which look at the mode while being built find
    // the right one. Passing false for ordinary samples also undoes what a preview shown earlier
    // had set.
    DesignTimePreview::setOverride(entry.designTimePreview);
    const bool dark = entry.colorScheme == ColorScheme::dark;
    const Color canvas = entry.canvasColor.value_or(dark ? Color::black() : Color::white());
    AnyView view = ZStack({ColorView(canvas).ignoresSafeArea(), entry.make()});
    // A 390 by 844 entry in a window of that size fills it; in one of 1024 by 768 it gets a fixed
    // frame over the grey backdrop.
    if (!(entry.size == windowSize)) {
        view = ZStack({ColorView(Color::systemGray()).ignoresSafeArea(), view.frame(entry.size.width, entry.size.height)});
    }
    auto controller = std::make_shared<HostingController>(std::move(view));
    EnvironmentValues environment;
    // Set on the controller and not on the entry's view, so the scheme covers the whole tree,
    // canvas and backdrop included.
    environment.set<ColorSchemeKey>(entry.colorScheme);
    controller->setEnvironment(std::move(environment));
    return controller;
}

}  // namespace gallery
