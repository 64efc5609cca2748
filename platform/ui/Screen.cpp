/*
 * Holds the one shared Screen, built on the first main() call.
 */
#include "platform/ui/Screen.hpp"

namespace platform {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

}  // namespace platform
