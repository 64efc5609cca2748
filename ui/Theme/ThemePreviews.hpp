#pragma once

namespace ovrix {

// Registers the previews of the theme's buttons and button styles, each in the light and the dark
// appearance.
void registerThemePreviews();

}  // namespace ovrix
