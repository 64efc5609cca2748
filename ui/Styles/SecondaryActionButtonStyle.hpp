#pragma once

#include "platform/ui/Button.hpp"
#include "platform/ui/Environment.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// A side action: the label in the theme's bold body font and secondary colour on a faint tint of
// that colour, hugging its content. Only draws: no action, no haptic.
class SecondaryActionButtonStyle : public platform::ButtonStyle {
public:
    struct StyledButton : platform::View<StyledButton> {
        platform::Environment<OvrixThemeConfiguration> theme;
        platform::Environment<platform::IsEnabledKey> isEnabled;
        platform::ButtonStyleConfiguration configuration;

        explicit StyledButton(platform::ButtonStyleConfiguration configuration) : configuration(std::move(configuration)) {}
        // Disabled, then pressed, then at rest.
        platform::Color backgroundColor() const;
        platform::AnyView body() const override;
    };

    platform::AnyView makeBody(const platform::ButtonStyleConfiguration& configuration) const override;
};

// "Enabled Icon" and "Disabled Icon" buttons (a text and the "play.circle" symbol) in the secondary
// style, in the environment's default theme.
struct SecondaryActionButtonStyle_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
