#pragma once

namespace ovrix {

// Adds the design-time previews of the framework's screens to the platform's preview registry.
// A static library's own registrations would be dropped by the linker, so a host (the gallery)
// calls this once. Calling it again adds nothing.
void registerPreviews();

}  // namespace ovrix
