#include "ui/Theme/ThemePreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"
#include "ui/Styles/PrimaryActionButtonStyle.hpp"
#include "ui/Styles/SecondaryActionButtonStyle.hpp"

namespace ovrix {

void registerThemePreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    registry.addInBothColorSchemes({.name = "PrimaryActionButtonStyle_Previews", .make = PrimaryActionButtonStyle_Previews::previews});
    registry.addInBothColorSchemes({.name = "SecondaryActionButtonStyle_Previews", .make = SecondaryActionButtonStyle_Previews::previews});
    registry.addInBothColorSchemes({.name = "CloseButton_Previews", .make = CloseButton_Previews::previews});
    registry.addInBothColorSchemes({.name = "AudioButton_Previews", .make = AudioButton_Previews::previews});
}

}  // namespace ovrix
