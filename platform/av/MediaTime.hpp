#pragma once

#include <cstdint>

namespace platform::av {

// A time as a whole number over a timescale (1/30 s is value 1, timescale 30), so frame durations
// are exact.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;  // 0: an invalid time

    constexpr bool isValid() const { return timescale > 0; }
    constexpr double seconds() const { return isValid() ? static_cast<double>(value) / timescale : 0; }
    constexpr bool operator==(const MediaTime&) const = default;
};

}  // namespace platform::av
