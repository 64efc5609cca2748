#include "ui/Styles/ActionButtonLook.hpp"

#include "platform/ui/Primitives.hpp"

namespace ovrix {

using namespace platform;

AnyView ActionButtonLook::apply(const AnyView& paddedLabel, const OvrixThemeConfiguration& theme, bool isEnabled,
                                bool isPressed) const {
    // The animation covers everything before it; the shadow after it changes at once.
    return paddedLabel.background(ColorView(background))
        .foregroundColor(isEnabled ? enabledTextColor : theme.disabledTextColor())
        .clipShape(RoundedRectangle(theme.primaryButtonCornerRadius(), CornerStyle::continuous))
        .scaleEffect(isPressed ? 0.9 : 1)
        .animation(Animation::easeOut(0.1), isPressed)
        .shadow(theme.shaddowColor(), isEnabled ? 2 : 0, 0, 0);
}

}  // namespace ovrix
