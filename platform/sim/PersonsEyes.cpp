/*
 * A repeating timer compares the texts now on screen with those of the previous glance and passes
 * the newcomers to a callback, through state held in a shared Sight.
 */
#include "platform/sim/PersonsEyes.hpp"

#include <set>

#include "platform/dispatch/Timer.hpp"
#include "platform/ui/TextsOnScreen.hpp"
#include "platform/ui/Window.hpp"

namespace platform::sim {

struct PersonsEyes::Sight {
    std::function<void(const std::string&)> read;
    std::set<std::string> inSight;  // at the last glance
    std::shared_ptr<platform::Timer> timer;

    void glance() {
        std::set<std::string> now;
        for (const auto& window : platform::Application::shared().windows()) {
            if (window->isHidden) continue;
            for (auto& text : platform::textsOnScreen(*window)) now.insert(std::move(text));
        }
        for (const auto& text : now) {
            if (!inSight.contains(text)) read(text);
        }
        // Replaced whole, so a text that leaves the screen and comes back later is read again.
        inSight = std::move(now);
    }
};

PersonsEyes::PersonsEyes(std::function<void(const std::string&)> read) : sight_(std::make_shared<Sight>()) {
    sight_->read = std::move(read);
    // The capture is weak because Sight owns the timer; a strong one would close a cycle.
    sight_->timer = platform::Timer::scheduledTimer(glanceInterval, true, [sight = std::weak_ptr<Sight>(sight_)](platform::Timer&) {
        if (const auto held = sight.lock()) held->glance();
    });
}

PersonsEyes::~PersonsEyes() { sight_->timer->invalidate(); }

void PersonsEyes::glance() { sight_->glance(); }

}  // namespace platform::sim
