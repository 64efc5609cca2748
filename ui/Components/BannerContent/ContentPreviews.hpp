#pragma once

namespace ovrix {

// Adds the previews of the cards' and banners' contents to the platform's preview registry, each in
// the light and the dark appearance.
void registerContentPreviews();

}  // namespace ovrix
