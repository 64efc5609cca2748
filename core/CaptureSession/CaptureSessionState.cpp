/*
 * One table of state and name pairs drives everything here: lookups in both directions scan it,
 * and the lists of states are copied out of it in table order. A state without a row would have no
 * text, no way back from text and no place in the initial queue.
 */
#include "core/CaptureSession/CaptureSessionState.hpp"

#include <array>

namespace ovrix {

namespace {

constexpr std::array<std::pair<CaptureSessionState, std::string_view>, 7> names{{
    {CaptureSessionState::idle, "idle"},
    {CaptureSessionState::leveling, "leveling"},
    {CaptureSessionState::positioning, "positioning"},
    {CaptureSessionState::posing, "posing"},
    {CaptureSessionState::recording, "recording"},
    {CaptureSessionState::processing, "processing"},
    {CaptureSessionState::finished, "finished"},
}};

}  // namespace

std::string_view rawValue(CaptureSessionState state) {
    for (const auto& [value, name] : names) {
        if (value == state) return name;
    }
    // Reached only by a value with no row, such as an out-of-range cast; the result is then an
    // empty view.
    return {};
}

std::optional<CaptureSessionState> captureSessionStateFromRawValue(std::string_view text) {
    for (const auto& [value, name] : names) {
        if (name == text) return value;
    }
    return std::nullopt;
}

std::vector<CaptureSessionState> allCaptureSessionStates() {
    std::vector<CaptureSessionState> states;
    for (const auto& entry : names) states.push_back(entry.first);
    return states;
}

std::vector<CaptureSessionState> captureSessionInitialList() { return allCaptureSessionStates(); }

}  // namespace ovrix
