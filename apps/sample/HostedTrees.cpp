#include "apps/sample/HostedTrees.hpp"

#include <typeinfo>

#include "platform/ui/Button.hpp"
#include "platform/ui/RepresentableContext.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"

namespace ovrix::sample {

using namespace platform;

namespace {

void collect(PlatformView& view, std::vector<HostingView*>& out) {
    if (view.isHidden) return;
    for (const auto& child : view.subviews()) collect(*child, out);
    auto* hosting = dynamic_cast<HostingView*>(&view);
    if (!hosting) return;
    out.push_back(hosting);
    for (Node* node : hosting->host().findAll([](Node& n) { return dynamic_cast<const BridgedPrimitive*>(n.primitive()); })) {
        if (auto bridged = dynamic_cast<const BridgedPrimitive*>(node->primitive())->bridgedView(*node)) collect(*bridged, out);
    }
}

const Node* enclosingButton(const Node* node) {
    for (; node; node = node->parent()) {
        if (node->view().type() == typeid(Button)) return node;
    }
    return nullptr;
}

Node* firstButtonIn(Node& node) {
    if (node.view().type() == typeid(Button)) return &node;
    for (const auto& child : node.children()) {
        if (Node* button = firstButtonIn(*child)) return button;
    }
    return nullptr;
}

// Where a button holding `node` is drawn in the window, when a touch there reaches that button.
std::optional<Point> pressablePoint(Window& window, HostingView& hosting, Node& node) {
    const Node* button = enclosingButton(&node);
    if (!button) return std::nullopt;
    const Point local = node.frame().center().applying(node.drawTransform);
    const Point inWindow = local + hosting.originIn(&window);
    if (window.hitTest(inWindow) != &hosting) return std::nullopt;
    if (enclosingButton(hosting.host().hitTest(local)) != button) return std::nullopt;
    return inWindow;
}

}  // namespace

std::vector<HostingView*> hostedTrees(Window& window) {
    std::vector<HostingView*> out;
    collect(window, out);
    return out;
}

std::optional<PressableButton> buttonWithText(Window& window, const std::string& text) {
    return buttonWithText(window, hostedTrees(window), text);
}

std::optional<PressableButton> buttonWithText(Window& window, const std::vector<HostingView*>& trees, const std::string& text) {
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        Node* node = (*tree)->host().findText(text);
        if (!node) continue;
        if (const auto point = pressablePoint(window, **tree, *node)) return PressableButton{*point, "\"" + text + "\""};
    }
    return std::nullopt;
}

namespace {

// The first view of type V in the window's trees, when a touch would reach its button now.
template <class V>
std::optional<PressableButton> pressableOfType(Window& window, const std::string& name) {
    for (HostingView* tree : hostedTrees(window)) {
        Node* view = tree->host().findType<V>();
        Node* button = view ? firstButtonIn(*view) : nullptr;
        if (!button) continue;
        const auto point = pressablePoint(window, *tree, *button);
        if (!point) return std::nullopt;
        return PressableButton{*point, name};
    }
    return std::nullopt;
}

}  // namespace

std::optional<PressableButton> closeButton(Window& window) { return pressableOfType<CloseButton>(window, "the close button"); }

std::optional<PressableButton> audioButton(Window& window) { return pressableOfType<AudioButton>(window, "the audio button"); }

void press(Window& window, const PressableButton& button) {
    window.sendTouch(Window::TouchPhase::began, button.point);
    window.sendTouch(Window::TouchPhase::ended, button.point);
}

}  // namespace ovrix::sample
