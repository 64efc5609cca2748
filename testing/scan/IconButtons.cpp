#include "testing/scan/IconButtons.hpp"

#include <typeinfo>

#include "platform/ui/Button.hpp"
#include "platform/ui/ButtonsOnScreen.hpp"
#include "platform/ui/HostingController.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"

namespace ovrix::scan {

using namespace platform;

namespace {

Node* firstButtonIn(Node& node) {
    if (node.view().type() == typeid(Button)) return &node;
    for (const auto& child : node.children()) {
        if (Node* button = firstButtonIn(*child)) return button;
    }
    return nullptr;
}

// The button inside the first view of type V in the window's trees, when a touch would reach it now.
template <class V>
std::optional<Point> buttonOfView(Window& window) {
    for (HostingView* tree : hostingViews(window)) {
        Node* view = tree->host().findType<V>();
        Node* button = view ? firstButtonIn(*view) : nullptr;
        if (button) return buttonPoint(window, *tree, *button);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Point> closeButtonPoint(Window& window) { return buttonOfView<CloseButton>(window); }

std::optional<Point> audioButtonPoint(Window& window) { return buttonOfView<AudioButton>(window); }

}  // namespace ovrix::scan
