/*
 * Holds optional lower, ideal and upper bounds for each axis plus an alignment, as a plain value
 * compared member by member; an empty bound differs from a bound of 0.
 */
#pragma once
#include <optional>

#include "platform/ui/Alignment.hpp"

namespace platform {

// Bounds of a flexible frame: `.frame(FlexFrame{.minWidth = 300, .minHeight = 50})`.
struct FlexFrame {
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> idealWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> idealHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    Alignment alignment = Alignment::center();
    bool operator==(const FlexFrame&) const = default;
};

}  // namespace platform
