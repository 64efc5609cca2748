/*
 * Presses a window's buttons after a reaction time. Each look() takes the first listed text that
 * has a button, and presses once that text has been the one found for long enough. giveUp() and
 * pressAudioButton() do not wait, but their presses delay look() too, through pressNow().
 */
#include "apps/sample/ScriptedPerson.hpp"

#include "apps/sample/HostedTrees.hpp"

namespace ovrix::sample {

using namespace platform;

namespace {

double secondsBetween(TimePoint from, TimePoint to) { return secondsOf(to - from); }

}  // namespace

ScriptedPerson::ScriptedPerson(Window& window, std::vector<std::string> buttonTexts, double reactionTime,
                               std::function<void(const std::string&)> report)
    : window_(window), texts_(std::move(buttonTexts)), reactionTime_(reactionTime), report_(std::move(report)) {}

bool ScriptedPerson::look() {
    const TimePoint now = Clock::current()->now();
    // With a reaction time of 0.5, a press at 2.0 allows a new sighting from 2.5 and look()'s next
    // press from 3.0.
    if (lastPress_ && secondsBetween(*lastPress_, now) < reactionTime_) return false;
    const auto trees = hostedTrees(window_);
    for (const auto& text : texts_) {
        const auto button = buttonWithText(window_, trees, text);
        if (!button) continue;
        if (!sighting_ || sighting_->text != text) sighting_ = Sighting{text, now};
        return secondsBetween(sighting_->since, now) >= reactionTime_ && pressNow(*button);
    }
    // A button that goes and comes back is waited for anew.
    sighting_.reset();
    return false;
}

bool ScriptedPerson::giveUp() {
    const auto button = closeButton(window_);
    return button && pressNow(*button);
}

bool ScriptedPerson::pressAudioButton() {
    const auto button = audioButton(window_);
    return button && pressNow(*button);
}

bool ScriptedPerson::pressNow(const PressableButton& button) {
    press(window_, button);
    lastPress_ = Clock::current()->now();
    sighting_.reset();
    if (report_) report_("  pressed " + button.name);
    return true;
}

}  // namespace ovrix::sample
