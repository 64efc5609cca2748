/*
 * Hands the shared registry a name and a maker function for each preview, the parts first and the
 * whole card last. The makers are passed as functions, not called here. Only the card sets a
 * canvas colour, because it draws no background of its own.
 */
#include "ui/Components/Volume/VolumePreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"
#include "ui/Components/Volume/VolumeIconView.hpp"
#include "ui/Components/Volume/VolumeSlider.hpp"
#include "ui/Components/Volume/VolumeTick.hpp"

namespace ovrix {

void registerVolumePreviews() {
    auto& registry = platform::PreviewRegistry::shared();
    registry.addInBothColorSchemes({.name = "VolumeTick_Previews", .make = VolumeTick_Previews::previews});
    registry.addInBothColorSchemes({.name = "VolumeIconView_Previews", .make = VolumeIconView_Previews::previews});
    registry.addInBothColorSchemes({.name = "VolumeSlider_Previews", .make = VolumeSlider_Previews::previews});
    // The card's content alone, on the default theme's card colour.
    registry.addInBothColorSchemes(
        {.name = "VolumeCard_Previews", .make = VolumeCard_Previews::previews, .canvasColor = ColorTokens::ovrixWhite()});
}

}  // namespace ovrix
