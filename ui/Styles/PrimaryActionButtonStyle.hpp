#pragma once

#include "platform/ui/Button.hpp"
#include "platform/ui/Environment.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix {

// The main action of a card: the label in the theme's bold body font, centred on a bar of the
// theme's primary colour that fills the width its container offers. Only draws: no action, no haptic.
class PrimaryActionButtonStyle : public platform::ButtonStyle {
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

// "Enabled" and "Disabled" buttons in the primary style, in the environment's default theme.
struct PrimaryActionButtonStyle_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
