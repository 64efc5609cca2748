#pragma once

#include "platform/ui/WindowHost.hpp"

namespace ovrix::sample {

// How long the sample's window waits at most for its window manager as it is made: the window host's
// own bounds. Defined in a file of its own, so that a test can build the sample with bounds long
// enough that a wait not cut short by a signal overshoots the signal's bound by seconds.
platform::WindowManagerWaits windowManagerWaits();

}  // namespace ovrix::sample
