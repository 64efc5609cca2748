#pragma once

#include "platform/ui/View.hpp"

namespace gallery {

// The framework's design tokens on one screen: the 21 named colours with their names, the 32 small
// icons in the theme's icon colour and the four illustrations, on the theme's background.
platform::AnyView tokensScreen();

}  // namespace gallery
