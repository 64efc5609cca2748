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
    registry.add({.name = "camera-preview", .make = CameraPreview_Previews::previews});
    registry.add({.name = "camera-cut-out-overlay-Black", .make = [] { return CameraCutOutOverlay_Previews::previews(CutoutColor::black); }});
    registry.add({.name = "camera-cut-out-overlay-Red", .make = [] { return CameraCutOutOverlay_Previews::previews(CutoutColor::red); }});
    registry.add({.name = "camera-cut-out-overlay-Green", .make = [] { return CameraCutOutOverlay_Previews::previews(CutoutColor::green); }});
    registry.add({.name = "view-finder", .make = ViewFinder_Previews::previews});
    registry.add({.name = "level-bar", .make = LevelBar_Previews::previews});
    registry.add({.name = "level-line", .make = LevelLine_Previews::previews});
    registry.add({.name = "recording-overlay", .make = RecordingOverlay_Previews::previews});
}

}  // namespace ovrix
