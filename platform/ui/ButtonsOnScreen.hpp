#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

class HostingView;
class Node;
class Window;

// The hosting views of every declarative tree a window shows, back to front: those in its view
// hierarchy, and those of views bridged into their trees (a page view controller's pages) after the
// one that holds them. Main thread.
OVRIX_API std::vector<HostingView*> hostingViews(Window& window);

// Where to touch the frontmost button labelled `text` (a Button holding a Text that shows it) so
// that the touch reaches that button now, in window points: none when no such button is in sight
// or something covers it. It goes by what each tree drew last, so a window that is not on screen
// must have been drawn. Main thread.
OVRIX_API std::optional<Point> buttonPoint(Window& window, const std::string& text);
// The same among `trees` (hostingViews(window), looked up once for several texts).
OVRIX_API std::optional<Point> buttonPoint(Window& window, const std::vector<HostingView*>& trees, const std::string& text);

// Where to touch the button that holds `node` (a node of `tree`), when a touch there reaches it now.
OVRIX_API std::optional<Point> buttonPoint(Window& window, HostingView& tree, Node& node);

// A tap at `point` (window points): a touch that begins and ends there, as a finger's.
OVRIX_API void tap(Window& window, Point point);

}  // namespace platform
