#pragma once

#include <ostream>

#include "core/CaptureSession/CaptureSessionState.hpp"

namespace ovrix {

// States by name in test messages.
inline void PrintTo(CaptureSessionState state, std::ostream* out) { *out << rawValue(state); }

}  // namespace ovrix
