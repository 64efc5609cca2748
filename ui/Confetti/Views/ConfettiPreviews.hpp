#pragma once

namespace ovrix {

// Adds the confetti's preview to the platform's preview registry: the completion burst as the
// capture flow plays it, over a plain screen, once the preview comes on screen.
void registerConfettiPreviews();

}  // namespace ovrix
