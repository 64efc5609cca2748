#pragma once

#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

class HostingView;
class PlatformView;
class Window;

// What a window drew: its views (identity, kind, geometry, look) and each hosting view's display
// list. Two frames whose views are the same differ only where those lists differ.
struct DrawnWindow {
    struct View {
        std::weak_ptr<PlatformView> view;  // identity, never reused while held
        const std::type_info* type;
        Rect frameInWindow;
        bool hidden;
        bool clips;
        std::optional<Color> background;
        bool operator==(const View& o) const {
            return !view.owner_before(o.view) && !o.view.owner_before(view) && *type == *o.type &&
                   frameInWindow == o.frameInWindow && hidden == o.hidden && clips == o.clips &&
                   background == o.background;
        }
    };
    std::vector<View> views;
    std::vector<std::pair<HostingView*, AffineTransform>> hostingViews;  // this frame's only
    std::vector<std::pair<AffineTransform, DisplayList>> hosted;
    EdgeInsets safeArea;
    bool known = true;      // every view draws what can be compared
    bool complete = false;  // `hosted` holds the very lists the hosting views drew

    // The window's views in drawing order, and its hosting views with the transform to pixels at
    // `scale` they are drawn with; `hosted` is left for the caller to fill.
    static DrawnWindow of(Window& window, double scale);
    bool sameViews(const DrawnWindow& other) const {
        return known && other.known && views == other.views && safeArea == other.safeArea;
    }
    bool showed(const PlatformView& view) const;
};

}  // namespace platform
