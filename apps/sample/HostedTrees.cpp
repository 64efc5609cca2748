/*
 * Finds buttons in the window's view trees, by label or by the type of the view around them, and
 * touches them. Each lookup yields a point that a touch would reach at that moment, or nothing,
 * and press() taps that point without checking again. A result should therefore be used before the
 * layout changes.
 */
#include "apps/sample/HostedTrees.hpp"

#include <typeinfo>

#include "platform/ui/Button.hpp"
#include "platform/ui/ButtonsOnScreen.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"

namespace ovrix::sample {

using namespace platform;

namespace {

// Searches depth first, a node before its children, and returns the node itself if it is a button.
Node* firstButtonIn(Node& node) {
    if (node.view().type() == typeid(Button)) return &node;
    for (const auto& child : node.children()) {
        if (Node* button = firstButtonIn(*child)) return button;
    }
    return nullptr;
}

}  // namespace

std::optional<PressableButton> buttonWithText(Window& window, const std::string& text) {
    return buttonWithText(window, hostedTrees(window), text);
}

std::optional<PressableButton> buttonWithText(Window& window, const std::vector<HostingView*>& trees, const std::string& text) {
    const auto point = buttonPoint(window, trees, text);
    if (!point) return std::nullopt;
    return PressableButton{*point, "\"" + text + "\""};
}

namespace {

// The first view of type V in the window's trees, when a touch would reach its button now.
template <class V>
std::optional<PressableButton> pressableOfType(Window& window, const std::string& name) {
    for (HostingView* tree : hostedTrees(window)) {
        Node* view = tree->host().findType<V>();
        Node* button = view ? firstButtonIn(*view) : nullptr;
        // A tree without such a view, or whose view holds no button, is passed over. Once a button
        // is found the search ends, even if it is covered: later trees are not tried.
        if (!button) continue;
        const auto point = buttonPoint(window, *tree, *button);
        if (!point) return std::nullopt;
        return PressableButton{*point, name};
    }
    return std::nullopt;
}

}  // namespace

std::optional<PressableButton> closeButton(Window& window) { return pressableOfType<CloseButton>(window, "the close button"); }

std::optional<PressableButton> audioButton(Window& window) { return pressableOfType<AudioButton>(window, "the audio button"); }

void press(Window& window, const PressableButton& button) { tap(window, button.point); }

}  // namespace ovrix::sample
