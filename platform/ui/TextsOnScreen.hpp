#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Export.hpp"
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
OVRIX_API std::vector<std::string> textsOnScreen(Window& window);

// The texts `list` shows by that rule, drawn through `toWindow` (the list's points → the window's)
// within `visible` (window points), appended to `out` in drawing order.
void appendTextsShown(const DisplayList& list, const ProjectiveTransform& toWindow, const Rect& visible,
                      std::vector<std::string>& out);

// A text that counts by that rule, with where it lies: its box in window points and a drawing of its
// glyphs alone, opaque, in window points, through the transforms and clips it is drawn with (what
// lies under it is what the window shows round those glyphs).
struct ShownText {
    std::string text;
    Rect box;
    DisplayList glyphs;
    Paint paint;         // as recorded (named colours resolved)
    double opacity = 1;  // of the groups round it
};

// The texts of the window's hosted trees that count, in drawing order (classic views the trees embed
// are not read). Main thread.
std::vector<ShownText> shownTextsWithPlaces(Window& window);

}  // namespace platform
