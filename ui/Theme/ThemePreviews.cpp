/*
 * Fills the process's shared preview registry with four entries, two button styles and two
 * finished buttons, each pairing a name with the function that builds its views.
 */
#include "ui/Theme/ThemePreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"
#include "ui/Styles/PrimaryActionButtonStyle.hpp"
#include "ui/Styles/SecondaryActionButtonStyle.hpp"

namespace ovrix {

void registerThemePreviews() {
    // Bound by reference, so the entries land in the shared registry itself.
    auto& registry = platform::PreviewRegistry::shared();
    // The action buttons are made to lie on a card: they stand on the default theme's card colour.
    registry.addInBothColorSchemes({.name = "PrimaryActionButtonStyle_Previews",
                                    .make = PrimaryActionButtonStyle_Previews::previews,
                                    .canvasColor = ColorTokens::ovrixWhite()});
    // The canvas comes from the colour token, not from `current()`, so setting another theme
    // leaves it unchanged.
    registry.addInBothColorSchemes({.name = "SecondaryActionButtonStyle_Previews",
                                    .make = SecondaryActionButtonStyle_Previews::previews,
                                    .canvasColor = ColorTokens::ovrixWhite()});
    // With no `canvasColor` named, that member keeps its own default.
    registry.addInBothColorSchemes({.name = "CloseButton_Previews", .make = CloseButton_Previews::previews});
    registry.addInBothColorSchemes({.name = "AudioButton_Previews", .make = AudioButton_Previews::previews});
}

}  // namespace ovrix
