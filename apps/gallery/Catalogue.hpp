#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Preview.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewController.hpp"

namespace gallery {

// One screen the gallery shows: a sample of its own or a preview a module registered.
struct Entry {
    std::string name;
    std::function<platform::AnyView()> make;  // a fresh view each time the screen is shown
    platform::Size size{390, 844};
    platform::EdgeInsets safeArea{47, 0, 34, 0};
    double posterTime = 0;  // seconds after showing at which its still picture is taken
    platform::ColorScheme colorScheme = platform::ColorScheme::light;
    std::vector<platform::PreviewTouch> touches{};  // played by stills and recordings, in time order
    bool designTimePreview = false;  // shown in design-time preview mode (a registered preview)
    std::optional<platform::Color> canvasColor{};  // what it stands on, when not the screen's colour
    // Stills and recordings call it after each step of their manual clock: a screen that starts work
    // on other threads (a camera) waits for it there.
    std::function<void(platform::ManualClock&)> settle{};
};

// The sample screens, then the registered previews.
std::vector<Entry> catalogue();

// A controller showing the entry in a window of `windowSize` points: filling it when the sizes are
// the same, otherwise at the entry's size, centred on a grey backdrop. The entry stands on the
// screen colour of its colour scheme (white or black) or on its own canvas colour; its named colours
// resolve in that scheme. Design-time
// preview mode is switched as the entry asks, until the next entry is shown.
std::shared_ptr<platform::ViewController> controllerFor(const Entry& entry, platform::Size windowSize);

}  // namespace gallery
