/*
 * Watches the application's visible windows on a repeating timer and hands a callback each text
 * that was not there at the last glance.
 */
#include "platform/sim/ScreenReader.hpp"

#include <set>

#include "platform/dispatch/Timer.hpp"
#include "platform/ui/TextsOnScreen.hpp"
#include "platform/ui/Window.hpp"

namespace platform::sim {

struct ScreenReader::Eyes {
    std::function<void(const std::string&)> read;
    std::set<std::string> inSight;  // at the last glance
    std::shared_ptr<platform::Timer> timer;

    void glance() {
        std::set<std::string> now;
        for (const auto& window : platform::Application::shared().windows()) {
            if (window->isHidden) continue;
            for (auto& text : platform::textsOnScreen(*window)) now.insert(std::move(text));
        }
        // A text that stays on screen is read once. One that vanishes for a glance, or whose
        // window is hidden, is read again on its return.
        for (const auto& text : now) {
            if (!inSight.contains(text)) read(text);
        }
        inSight = std::move(now);
    }
};

ScreenReader::ScreenReader(std::function<void(const std::string&)> read) : eyes_(std::make_shared<Eyes>()) {
    eyes_->read = std::move(read);
    // The state owns the timer, so the timer's closure holds it weakly; a strong pointer would
    // keep both alive in a cycle.
    eyes_->timer = platform::Timer::scheduledTimer(glanceInterval, true, [eyes = std::weak_ptr<Eyes>(eyes_)](platform::Timer&) {
        if (const auto held = eyes.lock()) held->glance();
    });
}

ScreenReader::~ScreenReader() { eyes_->timer->invalidate(); }

void ScreenReader::glance() { eyes_->glance(); }

}  // namespace platform::sim
