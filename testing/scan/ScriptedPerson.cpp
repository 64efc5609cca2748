#include "testing/scan/ScriptedPerson.hpp"

#include "platform/ui/ButtonsOnScreen.hpp"
#include "testing/scan/IconButtons.hpp"

namespace ovrix::scan {

using namespace platform;

namespace {

double secondsBetween(TimePoint from, TimePoint to) { return secondsOf(to - from); }

}  // namespace

ScriptedPerson::ScriptedPerson(Window& window, std::vector<std::string> buttonTexts, double reactionTime,
                               std::function<void(const std::string&)> report)
    : window_(window), texts_(std::move(buttonTexts)), reactionTime_(reactionTime), report_(std::move(report)) {}

bool ScriptedPerson::look() {
    const TimePoint now = Clock::current()->now();
    const auto trees = hostingViews(window_);
    for (const auto& text : texts_) {
        const auto point = buttonPoint(window_, trees, text);
        if (!point) continue;
        // Read from when it shows, also right after a press (a press forgets what was in sight, so
        // the next one comes a reaction time after it at the soonest).
        if (!sighting_ || sighting_->text != text) sighting_ = Sighting{text, now};
        return secondsBetween(sighting_->since, now) >= reactionTime_ && pressNow(*point, "\"" + text + "\"");
    }
    sighting_.reset();
    return false;
}

bool ScriptedPerson::pressAudioButton() {
    const auto point = audioButtonPoint(window_);
    return point && pressNow(*point, "the audio button");
}

bool ScriptedPerson::pressNow(Point point, const std::string& name) {
    tap(window_, point);
    sighting_.reset();
    if (report_) report_("  pressed " + name);
    return true;
}

}  // namespace ovrix::scan
