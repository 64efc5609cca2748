/*
 * Converts between calendar dates and the packed 16-bit date and time of ZIP headers, and between
 * system time structures and dates. Packing goes through breakDown and unpacking through timegm,
 * both in UTC, so the local time zone has no effect.
 */
#include "Zip/DOSDateTime.hpp"

#include <cmath>

namespace ovrix {

namespace {
// Dates of file-system items are finite and in range; anything else has no calendar fields.
bool breakDown(platform::Date date, std::tm& fields) noexcept {
    const double seconds = std::trunc(date.timeIntervalSince1970());
    // The bound lies just under the largest signed 64-bit number, so the cast below stays in range
    // for a 64-bit time_t.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return gmtime_r(&t, &fields) != nullptr;
}
}  // namespace

std::uint16_t fileModificationDate(platform::Date date) noexcept {
    std::tm fields{};
    if (!breakDown(date, fields)) return 0;
    int year = fields.tm_year + 1900;
    if (year < 1980) year = 1980;
    if (year > 2099) year = 2099;
    // Day takes bits 0 to 4, month 5 to 8 and years since 1980 the rest: 15 March 2024 gives 15 +
    // 3 * 32 + 44 * 512 = 22639.
    return static_cast<std::uint16_t>(fields.tm_mday + (fields.tm_mon + 1) * 32 + (year - 1980) * 512);
}

std::uint16_t fileModificationTime(platform::Date date) noexcept {
    std::tm fields{};
    if (!breakDown(date, fields)) return 0;
    // Seconds are stored halved, so odd ones round down: 13:45:31 gives 15 + 1440 + 26624 = 28079
    // and reads back as 13:45:30.
    return static_cast<std::uint16_t>(fields.tm_sec / 2 + fields.tm_min * 32 + fields.tm_hour * 2048);
}

DOSDateTime fileModificationDateTime(platform::Date date) noexcept {
    return {fileModificationDate(date), fileModificationTime(date)};
}

platform::Date dateFromDOSDateTime(DOSDateTime dateTime) noexcept {
    const std::int64_t combined = std::int64_t{dateTime.date} * 65536 + dateTime.time;
    std::tm fields{};
    fields.tm_sec = static_cast<int>((combined & 31) * 2);
    fields.tm_min = static_cast<int>((combined >> 5) & 63);
    fields.tm_hour = (dateTime.time >> 11) & 31;
    fields.tm_mday = static_cast<int>((combined >> 16) & 31);
    // tm_mon counts from 0, so a stored month of 0 becomes -1 and timegm steps back; an all-zero
    // pair yields 30 November 1979.
    fields.tm_mon = static_cast<int>(((combined >> 21) & 15) - 1);
    fields.tm_year = static_cast<int>(1980 + (combined >> 25) - 1900);
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(timegm(&fields)));
}

platform::Date dateFromTimespec(const timespec& value) noexcept {
    return platform::Date::fromTimeIntervalSinceReferenceDate(
        (static_cast<double>(value.tv_sec) - platform::Date::timeIntervalBetween1970AndReferenceDate) +
        static_cast<double>(value.tv_nsec) * 1e-9);
}

platform::Date lastAccessDate(const struct stat& status) noexcept { return dateFromTimespec(status.st_atim); }

timeval makeTimeval(double seconds) noexcept {
    timeval result{};
    // A value that cannot be converted yields a zero timeval rather than an error.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return result;
    const double whole = std::trunc(seconds);
    result.tv_sec = static_cast<time_t>(whole);
    result.tv_usec = static_cast<suseconds_t>((seconds - whole) * 1000000.0);
    return result;
}

}  // namespace ovrix
