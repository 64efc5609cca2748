/*
 * Turns an idle timer flag into SDL screen saver calls, made through a window watch.
 */
#include "platform/ui/ScreenSaverIdleTimer.hpp"

#include <SDL.h>

#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

void ScreenSaverIdleTimer::setIdleTimerDisabled(bool disabled) {
    disabled_.store(disabled);
    const auto watch = watch_.lock();
    // Without a live watch only the stored flag changes.
    if (!watch) return;
    watch->survive([disabled] {
        if (disabled) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    });
}

}  // namespace platform
