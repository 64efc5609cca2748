#pragma once

#include <optional>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Window.hpp"

namespace ovrix::scan {

// The flow's buttons that show an icon and no label, found by the framework's view that draws each:
// where to touch it so that the touch reaches it now, in window points; none while it is out of
// sight or covered. Buttons with a label are found by it (platform::buttonPoint). Main thread.
std::optional<platform::Point> closeButtonPoint(platform::Window& window);
// The audio button (the voice on or off).
std::optional<platform::Point> audioButtonPoint(platform::Window& window);

}  // namespace ovrix::scan
