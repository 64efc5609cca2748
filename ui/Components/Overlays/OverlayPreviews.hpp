#pragma once

namespace ovrix {

// Adds the previews of the camera preview, the overlays over it and the level indicators to the
// platform's preview registry.
void registerOverlayPreviews();

}  // namespace ovrix
