#pragma once
#include <memory>
#include <string>

#include "platform/functional/Closure.hpp"
#include "platform/ui/View.hpp"

namespace platform {

// What a button style is handed: the button's label and whether a touch is held on it.
struct ButtonStyleConfiguration {
    AnyView label;
    bool isPressed = false;
};

// Draws a button from its configuration; asked afresh at every update of the button.
class ButtonStyle {
public:
    virtual ~ButtonStyle() = default;
    virtual AnyView makeBody(const ButtonStyleConfiguration& configuration) const = 0;
};

// The look of buttons without a style: the label in the accent colour (unless a foreground colour is
// set around the button), dimmed while pressed.
class DefaultButtonStyle : public ButtonStyle {
public:
    AnyView makeBody(const ButtonStyleConfiguration& configuration) const override;
};

// Runs its action once per tap on its drawn label, unless disabled (`isEnabled` false).
class Button : public PrimitiveValue<Button> {
public:
    Button(Closure<void()> action, AnyView label) : action(std::move(action)), label(std::move(label)) {}
    // A label of a localized key, looked up like Text.
    Button(const std::string& titleKey, Closure<void()> action);

    bool sameLayout(const Button&) const { return true; }

    // Host side: press state and the tap.
    static void setPressed(Node& node, bool pressed);
    static bool isPressed(const Node& node);
    static void trigger(Node& node);

    Closure<void()> action;
    AnyView label;
};

// A title beside an icon, in a row.
AnyView Label(AnyView title, AnyView icon);

PLATFORM_UI_VALUE_ELSEWHERE(Button);

}  // namespace platform
