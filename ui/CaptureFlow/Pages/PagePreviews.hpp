#pragma once

namespace ovrix {

// Adds the previews of the capture flow's pages to the platform's preview registry.
void registerPagePreviews();

}  // namespace ovrix
