#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ButtonsOnScreen.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Window.hpp"

namespace ovrix::sample {

// Every declarative tree the window shows, back to front.
using platform::hostedTrees;

// A button the window shows: where to touch it, and a name for it.
struct PressableButton {
    platform::Point point;  // in the window
    std::string name;
};

// The frontmost button labelled `text` that a touch would reach now (nothing covers it), or none.
// Hit-testing goes by what each tree drew last.
std::optional<PressableButton> buttonWithText(platform::Window& window, const std::string& text);
// The same among `trees` (hostedTrees(window), looked up once for several texts).
std::optional<PressableButton> buttonWithText(platform::Window& window, const std::vector<platform::HostingView*>& trees,
                                              const std::string& text);
// The flow's close button, when a touch would reach it now.
std::optional<PressableButton> closeButton(platform::Window& window);
// The flow's audio button (the voice on or off), when a touch would reach it now.
std::optional<PressableButton> audioButton(platform::Window& window);
// A touch at the button's point.
void press(platform::Window& window, const PressableButton& button);

}  // namespace ovrix::sample
