#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

class Window;

// What someone looking at a window can read, taken from what its hosted trees drew last (nothing is
// laid out or recorded anew, so it costs a walk over the display lists). A text counts when at
// least half of its box lies inside the window and the clips in force (clipping views, clip shapes,
// a turned view's bounds) and it is drawn at least half opaque (its colour's alpha times the
// opacities of the groups round it). A text in a hidden view, in the shape of a mask, or in a layer
// that erases (destination-out and the other modes that leave the source's colour out) does not
// count. What lies over a text is not looked at. Main thread.
std::vector<std::string> textsOnScreen(Window& window);

// The texts `list` shows by that rule, drawn through `toWindow` (the list's points → the window's)
// within `visible` (window points), appended to `out` in drawing order.
void appendTextsShown(const DisplayList& list, const ProjectiveTransform& toWindow, const Rect& visible,
                      std::vector<std::string>& out);

}  // namespace platform
