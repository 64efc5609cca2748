#include "ui/CaptureFlow/Pages/PagePreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"

namespace ovrix {

void registerPagePreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    // Taken once the verdict has turned to approved and the checkmark has begun to fill.
    registry.add({.name = "PositioningPageViewDemo_Previews", .make = PositioningPageViewDemo_Previews::previews, .posterTime = 6});
}

}  // namespace ovrix
