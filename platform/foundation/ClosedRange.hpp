#pragma once

#include <algorithm>

namespace platform {

// The values from `lowerBound` to `upperBound`, both included.
template <class T>
struct ClosedRange {
    T lowerBound;
    T upperBound;

    bool contains(T value) const { return lowerBound <= value && value <= upperBound; }
    // The nearest value of the range (the lower bound for a value that compares with nothing, NaN).
    T clamped(T value) const {
        if (!(value >= lowerBound)) return lowerBound;
        return std::min(value, upperBound);
    }
    bool operator==(const ClosedRange&) const = default;
};

}  // namespace platform
