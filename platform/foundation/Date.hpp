#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// A point in time: seconds (64-bit float) since 2001-01-01 00:00:00 UTC, with conversions to the
// 1970 epoch.
class Date {
public:
    static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    static Date now();
    static constexpr Date fromTimeIntervalSince1970(double seconds) {
        return Date(seconds - timeIntervalBetween1970AndReferenceDate);
    }
    static constexpr Date fromTimeIntervalSinceReferenceDate(double seconds) { return Date(seconds); }
    // `milliseconds` / 1000 seconds after 1970.
    static Date fromMillisecondsSince1970(int64_t milliseconds);

    constexpr double timeIntervalSinceReferenceDate() const noexcept { return seconds_; }
    constexpr double timeIntervalSince1970() const noexcept {
        return seconds_ + timeIntervalBetween1970AndReferenceDate;
    }
    // Whole milliseconds since 1970, halves rounded away from zero (0.0625 s gives 63, -0.0625 s
    // gives -63). A value outside the 64-bit range is clamped to it; NaN gives 0.
    int64_t millisecondsSince1970() const noexcept;

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}
    double seconds_ = 0;
};

}  // namespace platform
