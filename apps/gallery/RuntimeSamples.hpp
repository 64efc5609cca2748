#pragma once
#include "platform/ui/View.hpp"

namespace gallery {

// Texts: upper case by locale (German, Turkish, Greek), whole numbers put into formats, a long key
// wrapped without hyphens, and a labelled picture (its label reaches tree dumps, not the screen).
platform::AnyView textScreen();
// Cards turned about the vertical axis with perspective, at fixed angles and one turning round
// and round (4 s each way, ease-in-out), as the recording card's illustration does.
platform::AnyView turnScreen();
// A slider with a pie and a percentage that follow it, and a slider in steps.
platform::AnyView sliderScreen();

}  // namespace gallery
