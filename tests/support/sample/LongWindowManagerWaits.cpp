// The sample as the tests of a signal at the window's start build it: a window manager that does not
// answer holds each wait a minute, far past any signal's bound, unless the wait gives way.
#include "apps/sample/WindowManagerWaits.hpp"

namespace ovrix::sample {

platform::WindowManagerWaits windowManagerWaits() {
    using std::chrono::minutes;
    return {.frameTold = minutes(1), .framed = minutes(1), .moved = minutes(1)};
}

}  // namespace ovrix::sample
