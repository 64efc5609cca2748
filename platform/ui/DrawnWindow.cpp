/*
 * Walks a window's view tree depth first and records what each visited view shows, so that two
 * frames can be compared. A view is recorded before its children, while the pixel transform and
 * the origin in window coordinates are handed down to them. The walk can only clear `known`, and
 * it leaves `hosted` and `complete` untouched.
 */
#include "platform/ui/DrawnWindow.hpp"

#include <algorithm>

#include "platform/ui/HostingController.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

DrawnWindow DrawnWindow::of(Window& window, double scale) {
    DrawnWindow drawn;
    drawn.safeArea = window.safeAreaInsets;
    // Only kinds whose drawing is known (plain views, hosting views, the window) can be compared.
    // Their own layers must draw nothing.
    struct Walker {
        DrawnWindow& drawn;
        void walk(PlatformView& view, const AffineTransform& parentToPixels, Point parentOrigin) {
            const Rect frame = view.frame();
            const Rect inWindow = frame.offsetBy(parentOrigin.x, parentOrigin.y);
            const std::type_info& type = typeid(view);
            drawn.views.push_back({view.weak_from_this(), &type, inWindow, view.isHidden, view.clipsToBounds, view.backgroundColor});
            // Views without an owning shared pointer all give an empty weak pointer, and those
            // compare as the same identity.
            if (drawn.views.back().view.expired()) drawn.known = false;
            // The hidden view itself is already recorded, so hiding or showing it changes the
            // list; its subtree is left out.
            if (view.isHidden) return;
            if (type != typeid(PlatformView) && type != typeid(Window) && type != typeid(HostingView)) drawn.known = false;
            Layer& layer = view.layer();
            if (typeid(layer) != typeid(Layer) || !layer.sublayers().empty() ||
                (layer.backgroundColor && layer.backgroundColor->alpha > 0)) {
                drawn.known = false;
            }
            // The same steps as PlatformView::render, so the transform is the one drawn with.
            const AffineTransform toPixels = AffineTransform::translation(frame.origin.x, frame.origin.y).concatenating(parentToPixels);
            if (auto* hosting = dynamic_cast<HostingView*>(&view)) drawn.hostingViews.emplace_back(hosting, toPixels);
            auto children = view.subviews();
            for (auto& child : children) walk(*child, toPixels, inWindow.origin);
        }
    };
    Walker walker{drawn};
    // Starting from the negated origin puts the window at (0, 0): a frame at (100, 50) is offset
    // by (-100, -50).
    walker.walk(window, AffineTransform::scale(scale, scale), Point{-window.frame().origin.x, -window.frame().origin.y});
    return drawn;
}

bool DrawnWindow::showed(const PlatformView& view) const {
    // Neither pointer ordering before the other means both share one owner, which also holds for
    // expired pointers.
    const auto identity = const_cast<PlatformView&>(view).weak_from_this();
    return std::any_of(views.begin(), views.end(), [&](const View& v) {
        return !v.hidden && !v.view.owner_before(identity) && !identity.owner_before(v.view);
    });
}

}  // namespace platform
