/*
 * Holds one process-wide list of previews in the order they were added, duplicates included.
 */
#include "platform/ui/Preview.hpp"

namespace platform {

PreviewRegistry& PreviewRegistry::shared() {
    static PreviewRegistry registry;
    return registry;
}

void PreviewRegistry::add(Preview preview) { previews_.push_back(std::move(preview)); }

void PreviewRegistry::addInBothColorSchemes(Preview preview) {
    // Copied before anything changes, so the light preview keeps the plain name.
    Preview dark = preview;
    dark.name += "-dark";
    dark.colorScheme = ColorScheme::dark;
    preview.colorScheme = ColorScheme::light;
    add(std::move(preview));
    add(std::move(dark));
}

}  // namespace platform
