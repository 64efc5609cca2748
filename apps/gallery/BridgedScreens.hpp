#pragma once
#include "platform/ui/View.hpp"

namespace gallery {

// Confetti falling from a line above the top edge, as the capture's completion shows it: four
// colours, four shapes, 100 particles a second for 1 s, again every 6 s. Each shape is tinted flat
// with its colour and the cell's colour multiplies it once more.
platform::AnyView confettiScreen();
// Three coloured pages in a pager with "Previous Page" / "Next Page" buttons; the pager turns to
// the next page by itself every 1.5 s (and back to the first after the last).
platform::AnyView pageTurnScreen();
// The camera picture under two blur views, dark and light material, with a caption on each.
platform::AnyView blurScreen();

}  // namespace gallery
