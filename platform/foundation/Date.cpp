/*
 * Converts between Date and the system clock or whole milliseconds, going through seconds since
 * 1970 held as a double.
 */
#include "platform/foundation/Date.hpp"

#include <chrono>
#include <cmath>
#include <limits>

namespace platform {

Date Date::now() {
    auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return fromTimeIntervalSince1970(std::chrono::duration<double>(since1970).count());
}

Date Date::fromMillisecondsSince1970(int64_t milliseconds) {
    return fromTimeIntervalSince1970(static_cast<double>(milliseconds) / 1000.0);
}

int64_t Date::millisecondsSince1970() const noexcept {
    double value = std::round(timeIntervalSince1970() * 1000.0);
    // NaN fails both range tests below, and casting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    // The bound is 2^63, one above the largest int64_t, which a double cannot hold exactly; hence
    // >= here.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace platform
