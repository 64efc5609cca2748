#include "ui/CaptureFlow/Pages/PagePreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/CaptureFlow/Pages/CaptureCompleteView.hpp"
#include "ui/CaptureFlow/Pages/FinishedPageView.hpp"
#include "ui/CaptureFlow/Pages/LevelView.hpp"
#include "ui/CaptureFlow/Pages/LevelingPageView.hpp"
#include "ui/CaptureFlow/Pages/DebugOverlay.hpp"
#include "ui/CaptureFlow/Pages/PosingPageView.hpp"
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"
#include "ui/CaptureFlow/Pages/VolumePageView.hpp"

namespace ovrix {

namespace {
// The cards and the sheet have come in by then.
constexpr double kPresented = 1;
}  // namespace

void registerPagePreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    // Taken once the verdict has turned to approved and the checkmark has begun to fill.
    registry.add({.name = "PositioningPageViewDemo_Previews", .make = PositioningPageViewDemo_Previews::previews, .posterTime = 6});
    registry.addInBothColorSchemes({.name = "VolumePageDemoView_Previews", .make = VolumePageDemoView_Previews::previews, .posterTime = kPresented});
    registry.addInBothColorSchemes({.name = "LevelView_Previews", .make = LevelView_Previews::previews, .posterTime = kPresented});
    registry.addInBothColorSchemes({.name = "LevelingPageViewDemo_Previews", .make = LevelingPageViewDemo_Previews::previews, .posterTime = kPresented});
    registry.addInBothColorSchemes({.name = "FinishedPageView_Previews", .make = FinishedPageView_Previews::previews});
    registry.addInBothColorSchemes({.name = "CaptureCompleteView_Previews", .make = CaptureCompleteView_Previews::previews, .posterTime = kPresented});
    registry.add({.name = "PosingPageView_Previews", .make = PosingPageView_Previews::previews, .posterTime = kPresented});
    // "Get ready", over blue.
    registry.add({.name = "RecordingPageView_Previews", .make = RecordingPageView_Previews::previews, .posterTime = 3.5});
    // Made to lie over the camera's picture: on black.
    registry.add({.name = "DebugOverlay_Previews", .make = DebugOverlay_Previews::previews, .canvasColor = platform::Color::black()});
}

}  // namespace ovrix
