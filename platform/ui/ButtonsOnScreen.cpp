/*
 * Finds where a touch would reach a labelled button, and sends taps. hostingViews gathers the
 * trees, the text search walks them from the last back to the first, and each match must pass hit
 * tests in both the window and its tree.
 */
#include "platform/ui/ButtonsOnScreen.hpp"

#include <typeinfo>

#include "platform/ui/Button.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/RepresentableContext.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

namespace {

void collect(PlatformView& view, std::vector<HostingView*>& out) {
    // A hidden view drops its whole subtree, bridged views included.
    if (view.isHidden) return;
    for (const auto& child : view.subviews()) collect(*child, out);
    auto* hosting = dynamic_cast<HostingView*>(&view);
    if (!hosting) return;
    out.push_back(hosting);
    for (Node* node : hosting->host().findAll([](Node& n) { return dynamic_cast<const BridgedPrimitive*>(n.primitive()); })) {
        if (auto bridged = dynamic_cast<const BridgedPrimitive*>(node->primitive())->bridgedView(*node)) collect(*bridged, out);
    }
}

// The search starts at the node itself, so a Button node is its own answer.
const Node* enclosingButton(const Node* node) {
    for (; node; node = node->parent()) {
        if (node->view().type() == typeid(Button)) return node;
    }
    return nullptr;
}

}  // namespace

std::optional<Point> buttonPoint(Window& window, HostingView& hosting, Node& node) {
    const Node* button = enclosingButton(&node);
    if (!button) return std::nullopt;
    const Point local = node.frame().center().applying(node.drawTransform);
    // With the centre at (50, 20) in the hosting view and its origin at (0, 100), the window point
    // is (50, 120).
    const Point inWindow = local + hosting.originIn(&window);
    if (window.hitTest(inWindow) != &hosting) return std::nullopt;
    // Buttons are compared, not nodes, so a hit on another part of the same label counts.
    if (enclosingButton(hosting.host().hitTest(local)) != button) return std::nullopt;
    return inWindow;
}

std::vector<HostingView*> hostingViews(Window& window) {
    std::vector<HostingView*> out;
    collect(window, out);
    return out;
}

std::optional<Point> buttonPoint(Window& window, const std::string& text) {
    return buttonPoint(window, hostingViews(window), text);
}

std::optional<Point> buttonPoint(Window& window, const std::vector<HostingView*>& trees, const std::string& text) {
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        Node* node = (*tree)->host().findText(text);
        if (!node) continue;
        // An unreachable match does not end the search; the next tree is tried.
        if (const auto point = buttonPoint(window, **tree, *node)) return point;
    }
    return std::nullopt;
}

void tap(Window& window, Point point) {
    window.sendTouch(Window::TouchPhase::began, point);
    window.sendTouch(Window::TouchPhase::ended, point);
}

}  // namespace platform
