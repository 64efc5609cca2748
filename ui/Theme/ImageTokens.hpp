#pragma once

#include "platform/ui/Image.hpp"

namespace ovrix {

// The framework's icons: each is the image of that name in the framework bundle, made once, on first
// use, from any thread. All but `phonePosition` are template images, drawn in the foreground colour
// of the view that shows them; `phonePosition` keeps the artwork's own colours.
struct ImageTokens {
    static const platform::Image& arrowDown();
    static const platform::Image& arrowLeft();
    static const platform::Image& arrowRight();
    static const platform::Image& arrowUp();
    static const platform::Image& chevronDown();
    static const platform::Image& chevronLeft();
    static const platform::Image& chevronRight();
    static const platform::Image& chevronUp();
    static const platform::Image& alert();
    static const platform::Image& body();
    static const platform::Image& bodyScan();
    static const platform::Image& bodyScanLarge();
    static const platform::Image& bodyOverlay();
    static const platform::Image& book();
    static const platform::Image& check();
    static const platform::Image& checkboxChecked();
    static const platform::Image& checboxUnchecked();
    static const platform::Image& close();
    static const platform::Image& help();
    static const platform::Image& info();
    static const platform::Image& loading();
    static const platform::Image& minus();
    static const platform::Image& phone();
    static const platform::Image& play();
    static const platform::Image& plus();
    static const platform::Image& rotate();
    static const platform::Image& ruler();
    static const platform::Image& spin();
    static const platform::Image& user();
    static const platform::Image& volumeLow();
    static const platform::Image& volumeMedium();
    static const platform::Image& volumeHigh();
    static const platform::Image& volumeMute();
    static const platform::Image& moveCameraUp();
    static const platform::Image& moveCameraDown();
    static const platform::Image& phonePosition();
};

}  // namespace ovrix
