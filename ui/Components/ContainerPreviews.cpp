#include "ui/Components/ContainerPreviews.hpp"

#include <vector>

#include "platform/ui/Preview.hpp"
#include "ui/Components/Blurs/BlurView.hpp"
#include "ui/Components/BottomSheet/BottomSheet.hpp"
#include "ui/Components/Card/OvrixCard.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Card/OvrixCardBanner.hpp"
#include "ui/Components/PageView/PageView.hpp"

namespace ovrix {

using platform::Point;
using platform::PreviewTouch;

namespace {

// What the demos animate as they appear has settled by then.
constexpr double kSettled = 0.5;

// A drag on the sheet demo's text: one released 60 points down (its threshold, so the sheet stays),
// then a flick at about 1700 points a second that dismisses it, then a tap on "Show Sheet".
std::vector<PreviewTouch> sheetDragScript() {
    using Phase = PreviewTouch::Phase;
    const Point text{195, 792};
    const double frame = 1.0 / 60;
    std::vector<PreviewTouch> touches{{0.6, Phase::began, text}};
    for (int i = 1; i <= 15; ++i) touches.push_back({0.6 + i * frame, Phase::moved, {text.x, text.y + 4.0 * i}});
    touches.push_back({1.2, Phase::ended, {text.x, text.y + 60}});
    touches.push_back({1.8, Phase::began, text});
    for (int i = 1; i <= 5; ++i) touches.push_back({1.8 + i * frame, Phase::moved, {text.x, text.y + 28.0 * i}});
    touches.push_back({1.8 + 6 * frame, Phase::ended, {text.x, text.y + 140}});
    touches.push_back({2.6, Phase::began, {195, 428}});
    touches.push_back({2.65, Phase::ended, {195, 428}});
    return touches;
}

// "Next Page" twice, then "Previous Page" (in a recording: a turn forward, another, one back).
std::vector<PreviewTouch> pageTurnScript() {
    using Phase = PreviewTouch::Phase;
    const Point next{237, 422};
    const Point previous{150, 422};
    return {{0.5, Phase::began, next},     {0.55, Phase::ended, next},     {1.2, Phase::began, next},
            {1.25, Phase::ended, next},    {1.9, Phase::began, previous}, {1.95, Phase::ended, previous}};
}

}  // namespace

void registerContainerPreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    registry.addInBothColorSchemes({.name = "card-alert", .make = OvrixCard_Previews::alert});
    registry.addInBothColorSchemes({.name = "card-top-banner", .make = OvrixCard_Previews::topBanner});
    registry.addInBothColorSchemes({.name = "card-bottom-banner", .make = OvrixCard_Previews::bottomBanner});
    registry.addInBothColorSchemes(
        {.name = "card-alert-demo", .make = OvrixCardAlertDemo_Previews::previews, .posterTime = kSettled});
    registry.addInBothColorSchemes(
        {.name = "card-banner-demo", .make = OvrixCardBannerDemo_Previews::previews, .posterTime = kSettled});
    registry.addInBothColorSchemes({.name = "blur-view-demo", .make = BlurViewDemo_Previews::previews});
    registry.add({.name = "page-view-demo", .make = PageViewDemo_Previews::previews, .touches = pageTurnScript()});
    registry.addInBothColorSchemes({.name = "bottom-sheet-demo", .make = BottomSheetDemo_Previews::previews});
    registry.add({.name = "bottom-sheet-drag",
                  .make = BottomSheetDemo_Previews::previews,
                  .posterTime = 0.8,
                  .touches = sheetDragScript()});
}

}  // namespace ovrix
