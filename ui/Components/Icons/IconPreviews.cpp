#include "ui/Components/Icons/IconPreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/Components/Icons/AnimatedErrorView.hpp"
#include "ui/Components/Icons/ArrowIconView.hpp"
#include "ui/Components/Icons/CameraIconView.hpp"
#include "ui/Components/Icons/CameraPlaceholderIcon.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedCheckmarkView.hpp"
#include "ui/Components/Icons/Checkmark/AnimatedProgressCheckmarkView.hpp"
#include "ui/Components/Other/AnimatedIconView.hpp"
#include "ui/Components/Other/ProgressPieDemo.hpp"
#include "ui/Components/Shapes/DashShape.hpp"

namespace ovrix {

void registerIconPreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    registry.add({.name = "checkmark", .make = Checkmark_Previews::previews});
    registry.add({.name = "animated-checkmark", .make = AnimatedCheckmarkView_Previews::previews});
    registry.add({.name = "animated-error", .make = AnimatedErrorView_Previews::previews});
    registry.add({.name = "animated-progress-checkmark", .make = AnimatedProgressCheckmarkView_Previews::previews});
    registry.add({.name = "progress-pie-demo", .make = ProgressPieDemo_Previews::previews});
    registry.add({.name = "arrow-icon", .make = ArrowIconView_Previews::previews});
    registry.add({.name = "camera-icon", .make = CameraIconView_Previews::previews});
    registry.add({.name = "dash-shape", .make = DashShape_Previews::previews});
    registry.add({.name = "camera-placeholder-icon", .make = CameraPlaceholderIcon_Previews::previews});
    registry.add({.name = "animated-icon", .make = AnimatedIconView_Previews::previews});
}

}  // namespace ovrix
