/*
 * Runs a button's press state, action and default look. The pressed flag lives in the node's
 * primitive state rather than in the Button value, so it does not depend on which value the node
 * holds. setPressed changes it and requests an update; trigger runs the action.
 */
#include "platform/ui/Button.hpp"

#include "platform/ui/Node.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"

namespace platform {

namespace {
struct ButtonState {
    bool pressed = false;
};
}  // namespace

AnyView DefaultButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
    // The accent colour only where no foreground colour was chosen around the button.
    return configuration.label
        .transformEnvironment<ForegroundColorKey>([](std::optional<Color>& colour) {
            if (!colour) colour = Color::systemBlue();
        })
        .opacity(configuration.isPressed ? 0.2 : 1);
}

Button::Button(const std::string& titleKey, Closure<void()> action) : action(std::move(action)), label(Text(titleKey)) {}

void Button::setPressed(Node& node, bool pressed) {
    auto& state = node.primitiveState<ButtonState>();
    // An unchanged state requests no update.
    if (state.pressed == pressed) return;
    state.pressed = pressed;
    node.setNeedsUpdate();
}

bool Button::isPressed(const Node& node) { return const_cast<Node&>(node).primitiveState<ButtonState>().pressed; }

void Button::trigger(Node& node) {
    const auto* button = node.view().as<Button>();
    if (!button || !node.environment().isEnabled() || !button->action) return;
    // The copy keeps the closure alive while it runs, even if the action replaces the node's view.
    auto action = button->action;
    action();
}

AnyView Label(AnyView title, AnyView icon) { return HStack({std::move(icon), std::move(title)}); }

}  // namespace platform
