/*
 * Gathers the preview registrations of the separate screen groups behind one entry point.
 */
#include "ui/Previews.hpp"

#include <mutex>

#include "ui/CaptureFlow/Pages/PagePreviews.hpp"
#include "ui/Components/BannerContent/ContentPreviews.hpp"
#include "ui/Components/ContainerPreviews.hpp"
#include "ui/Components/Icons/IconPreviews.hpp"
#include "ui/Components/Overlays/OverlayPreviews.hpp"
#include "ui/Confetti/Views/ConfettiPreviews.hpp"
#include "ui/Components/Volume/VolumePreviews.hpp"
#include "ui/Theme/ThemePreviews.hpp"

namespace ovrix {

void registerPreviews() {
    static std::once_flag once;
    // Callers that arrive during the first run wait for it to finish. If a registration throws,
    // the flag stays unset and the next call starts again from the icons.
    std::call_once(once, [] {
        // Each group of screens adds its previews here.
        registerIconPreviews();
        registerThemePreviews();
        registerContainerPreviews();
        registerContentPreviews();
        registerOverlayPreviews();
        registerConfettiPreviews();
        registerPagePreviews();
        registerVolumePreviews();
    });
}

}  // namespace ovrix
