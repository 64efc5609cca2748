#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"

namespace ovrix {

// The state of one step manager: idle until started, running while its step runs, finished once
// the step is done or the manager was stopped. No manager returns to idle.
enum class OvrixState {
    idle,
    running,
    finished,
};

OVRIX_API std::string_view rawValue(OvrixState state);
// Case-sensitive, whole text; no value for any other text.
OVRIX_API std::optional<OvrixState> ovrixStateFromRawValue(std::string_view text);
// idle, running, finished (`allCases`).
OVRIX_API std::vector<OvrixState> allOvrixStates();

}  // namespace ovrix
