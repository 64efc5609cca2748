#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"

namespace ovrix {

// The steps of one guided scan, in the order a capture goes through them. Raw values are the case
// names; they are also the analytics "status" values.
enum class CaptureSessionState {
    idle,
    leveling,
    positioning,
    posing,
    recording,
    processing,
    finished,
};

OVRIX_API std::string_view rawValue(CaptureSessionState state);
// Case-sensitive, whole text; no value for any other text.
OVRIX_API std::optional<CaptureSessionState> captureSessionStateFromRawValue(std::string_view text);
// All seven states in declaration order (`allCases`).
OVRIX_API std::vector<CaptureSessionState> allCaptureSessionStates();
// A fresh queue of states still to come: all seven, idle first (`initialList`).
OVRIX_API std::vector<CaptureSessionState> captureSessionInitialList();

}  // namespace ovrix
