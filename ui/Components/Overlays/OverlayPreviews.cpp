#include "ui/Components/Overlays/OverlayPreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"
#include "ui/Components/Level/LevelBar.hpp"
#include "ui/Components/Level/LevelLine.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"
#include "ui/Components/Overlays/RecordingOverlay.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"

namespace ovrix {

void registerOverlayPreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    registry.addInBothColorSchemes({.name = "CameraPreview_Previews", .make = CameraPreview_Previews::previews});
    // The cut-out's three previews, named as its colours.
    const std::pair<const char*, CutoutColor> looks[] = {
        {"Black", CutoutColor::black}, {"Red", CutoutColor::red}, {"Green", CutoutColor::green}};
    for (const auto& [name, color] : looks) {
        // Captured by copy into a variable of its own: clang 14 cannot capture a structured binding.
        registry.addInBothColorSchemes({.name = std::string("CameraCutOutOverlay_Previews-") + name,
                                        .make = [look = color] { return CameraCutOutOverlay_Previews::previews(look); }});
    }
    registry.addInBothColorSchemes({.name = "ViewFinder_Previews", .make = ViewFinder_Previews::previews});
    registry.addInBothColorSchemes({.name = "LevelBar_Previews", .make = LevelBar_Previews::previews});
    registry.addInBothColorSchemes({.name = "LevelLine_Previews", .make = LevelLine_Previews::previews});
    // Taken at the top of its pulse.
    registry.addInBothColorSchemes(
        {.name = "RecordingOverlay_Previews", .make = RecordingOverlay_Previews::previews, .posterTime = 2.25});
}

}  // namespace ovrix
