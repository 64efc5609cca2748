/*
 * Maps each state to its text and back. The reverse lookup compares against rawValue() for each
 * listed state, so the switch alone defines the text for both directions.
 */
#include "core/StateManagers/OvrixState.hpp"

namespace ovrix {

std::string_view rawValue(OvrixState state) {
    switch (state) {
        case OvrixState::idle: return "idle";
        case OvrixState::running: return "running";
        case OvrixState::finished: return "finished";
    }
    return {};
}

std::optional<OvrixState> ovrixStateFromRawValue(std::string_view text) {
    for (OvrixState state : allOvrixStates()) {
        if (rawValue(state) == text) return state;
    }
    return std::nullopt;
}

std::vector<OvrixState> allOvrixStates() { return {OvrixState::idle, OvrixState::running, OvrixState::finished}; }

}  // namespace ovrix
