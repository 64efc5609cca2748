#pragma once

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"

namespace ovrix {

// The framework's named colours: each is the colour of that name in the framework bundle's colour
// file (a light and a dark value), made once, on first use, from any thread. In declaration order:
// the base scale ("50" down to "2"), the named basics and the palette of the outline gradient.
struct OVRIX_API ColorTokens {
    static const platform::Color& ovrixBase50();
    static const platform::Color& ovrixBase40();
    static const platform::Color& ovrixBase30();
    static const platform::Color& ovrixBase20();
    static const platform::Color& ovrixBase15();
    static const platform::Color& ovrixBase10();
    static const platform::Color& ovrixBase5();
    static const platform::Color& ovrixBase2();
    static const platform::Color& ovrixBlack();
    static const platform::Color& ovrixWhite();
    static const platform::Color& ovrixWhite80();
    static const platform::Color& ovrixError();
    static const platform::Color& ovrixSuccess();
    static const platform::Color& ovrixPrimary();
    static const platform::Color& ovrixSecondary();
    static const platform::Color& ovrixBlue();
    static const platform::Color& ovrixGreen();
    static const platform::Color& ovrixOrange();
    static const platform::Color& ovrixPurple();
    static const platform::Color& ovrixRed();
    static const platform::Color& ovrixYellow();
};

}  // namespace ovrix
