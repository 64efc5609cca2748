#pragma once

#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>

#include "platform/foundation/Date.hpp"

namespace ovrix {

// The MS-DOS (date, time) pair of ZIP headers, always in UTC; the date comes first.
struct DOSDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    bool operator==(const DOSDateTime&) const = default;
};

std::uint16_t fileModificationDate(platform::Date date) noexcept;
std::uint16_t fileModificationTime(platform::Date date) noexcept;
DOSDateTime fileModificationDateTime(platform::Date date) noexcept;

// The date a DOS pair stands for; out-of-range fields are normalised, not refused.
platform::Date dateFromDOSDateTime(DOSDateTime dateTime) noexcept;
platform::Date dateFromTimespec(const timespec& value) noexcept;
platform::Date lastAccessDate(const struct stat& status) noexcept;

// Seconds since 1970 split into whole seconds and microseconds, both truncated toward zero.
timeval makeTimeval(double timeIntervalSince1970) noexcept;

}  // namespace ovrix
