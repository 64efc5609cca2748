/*
 * Builds the wide button look: makeBody wraps the configuration in a StyledButton, whose body
 * sizes the label and hands it, with a state-dependent background, to ActionButtonLook for the
 * shared finish.
 */
#include "ui/Styles/PrimaryActionButtonStyle.hpp"

#include "platform/ui/Stacks.hpp"
#include "ui/Styles/ActionButtonLook.hpp"

namespace ovrix {

using namespace platform;

Color PrimaryActionButtonStyle::StyledButton::backgroundColor() const {
    // Tested first, so a disabled button keeps its disabled colour even while isPressed is set.
    if (!*isEnabled) return theme->disabledColor();
    if (configuration.isPressed) return theme->primaryColor().opacity(0.5);
    return theme->primaryColor();
}

AnyView PrimaryActionButtonStyle::StyledButton::body() const {
    // The frame and padding come before the background, so the colour covers the full width and
    // the extra 20 above and below the text.
    AnyView label = configuration.label.font(theme->bodyFont().bold())
                        .frame(FlexFrame{.maxWidth = infinity})
                        .padding(Edges::vertical, 20);
    return ActionButtonLook{backgroundColor(), theme->buttonTextColor()}.apply(label, *theme, *isEnabled,
                                                                             configuration.isPressed);
}

AnyView PrimaryActionButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
    return StyledButton(configuration);
}

AnyView PrimaryActionButtonStyle_Previews::previews() {
    return VStack({
                      Button("Enabled", [] {}).buttonStyle(PrimaryActionButtonStyle()),
                      Button("Disabled", [] {}).buttonStyle(PrimaryActionButtonStyle()).disabled(true),
                  })
        .padding();
}

}  // namespace ovrix
