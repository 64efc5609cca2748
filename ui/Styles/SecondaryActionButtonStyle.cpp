/*
 * Builds the compact button look: makeBody wraps the configuration in a StyledButton, whose body
 * pads the label and lets ActionButtonLook add the background, text colour, clip and press
 * effects.
 */
#include "ui/Styles/SecondaryActionButtonStyle.hpp"

#include "platform/ui/Image.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Styles/ActionButtonLook.hpp"

namespace ovrix {

using namespace platform;

Color SecondaryActionButtonStyle::StyledButton::backgroundColor() const {
    if (!*isEnabled) return theme->disabledColor();
    // Pressing makes the tint fainter, from 0.1 to 0.05 opacity, while the text stays in the full
    // secondary colour.
    if (configuration.isPressed) return theme->secondaryColor().opacity(0.05);
    return theme->secondaryColor().opacity(0.1);
}

AnyView SecondaryActionButtonStyle::StyledButton::body() const {
    // No widening frame here, so the background ends 10 beyond the label on each side.
    AnyView label = configuration.label.font(theme->bodyFont().bold()).padding(10);
    return ActionButtonLook{backgroundColor(), theme->secondaryColor()}.apply(label, *theme, *isEnabled,
                                                                            configuration.isPressed);
}

AnyView SecondaryActionButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
    return StyledButton(configuration);
}

AnyView SecondaryActionButtonStyle_Previews::previews() {
    auto button = [](const char* title) {
        return Button([] {}, Label(Text(title), Image::systemName("play.circle")).padding(Edges::horizontal, 20))
            .buttonStyle(SecondaryActionButtonStyle());
    };
    return VStack({button("Enabled Icon"), button("Disabled Icon").disabled(true)}).padding();
}

}  // namespace ovrix
