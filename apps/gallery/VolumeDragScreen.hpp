#pragma once

#include <vector>

#include "platform/ui/Preview.hpp"
#include "platform/ui/View.hpp"

namespace gallery {

// The volume check as the capture shows it: the card in its alert card over the blurred camera
// picture, with the system volume set to 20 % as the screen is made.
platform::AnyView volumeDragScreen();

// A finger that takes the slider's thumb at 20 % at 0.6 s, drags it past the end of the track over one
// second (eased, a move a frame) and lets go at 1.9 s.
std::vector<platform::PreviewTouch> volumeDragScript();

}  // namespace gallery
