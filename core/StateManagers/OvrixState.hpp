#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ovrix {

// The state of one step manager: idle until started, running while its step runs, finished once
// the step is done or the manager was stopped. No manager returns to idle.
enum class OvrixState {
    idle,
    running,
    finished,
};

std::string_view rawValue(OvrixState state);
// Case-sensitive, whole text; no value for any other text.
std::optional<OvrixState> ovrixStateFromRawValue(std::string_view text);
// idle, running, finished (`allCases`).
std::vector<OvrixState> allOvrixStates();

}  // namespace ovrix
