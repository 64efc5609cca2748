#pragma once

#include "platform/ui/View.hpp"

namespace gallery {

// The volume check as the capture shows it (the card over the blurred camera picture), with the
// system volume at 20 %, and a scripted finger on the clock that takes the slider's thumb at 0.6 s,
// drags it past the end of the track over one second, and lets go at 1.9 s. The touches go to the
// window, as a mouse's would, so a recording shows the real drag.
platform::AnyView volumeDragScreen();

}  // namespace gallery
