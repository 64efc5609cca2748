#pragma once

namespace ovrix {

// Adds the previews of the volume check's card and its parts, light and dark, to the platform's
// preview registry.
void registerVolumePreviews();

}  // namespace ovrix
