#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Window.hpp"

namespace ovrix::scan {

// Someone who holds the phone and presses what the flow asks them to: a button showing one of the
// given texts, once it has been in sight for a moment (a person reads before pressing). Presses are
// touches on the window, where the button is drawn and only when nothing covers it.
class ScriptedPerson {
public:
    // `report` hears one line per press; may be empty.
    ScriptedPerson(platform::Window& window, std::vector<std::string> buttonTexts, double reactionTime,
                   std::function<void(const std::string&)> report);

    // Looks at the window now; presses the button in sight once it has been there `reactionTime`,
    // counted from when it appeared or from the last press, whichever is later. True when it pressed.
    bool look();
    // Presses the flow's audio button (its voice on or off); false when none is in sight.
    bool pressAudioButton();

private:
    struct Sighting {
        std::string text;
        platform::TimePoint since;
    };
    bool pressNow(platform::Point point, const std::string& name);

    platform::Window& window_;
    std::vector<std::string> texts_;
    double reactionTime_;
    std::function<void(const std::string&)> report_;
    std::optional<Sighting> sighting_;
};

}  // namespace ovrix::scan
