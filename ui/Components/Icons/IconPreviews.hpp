#pragma once

namespace ovrix {

// Adds the previews of the animated icons and their shapes to the platform's preview registry.
void registerIconPreviews();

}  // namespace ovrix
