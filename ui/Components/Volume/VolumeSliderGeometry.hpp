#pragma once

#include <optional>

#include "platform/foundation/ClosedRange.hpp"
#include "platform/graphics/Geometry.hpp"

namespace ovrix {

// The volume slider's measures for one size (points) and range, worked out afresh at each evaluation
// of the slider, and the drag's arithmetic on them. Every result is finite; offsets stay within the
// thumb's travel, values within the range.
struct VolumeSliderGeometry {
    static constexpr double kThumbHeightRatio = 0.65;
    static constexpr double kFillReach = 15;  // how far the fill reaches in under the thumb

    VolumeSliderGeometry(platform::Size size, platform::ClosedRange<double> sliderRange);

    // Whether the thumb can move: a slider no wider than its thumb (or a range without width) has no
    // travel, and a drag on it changes nothing.
    bool hasTravel() const;
    // `value` within the range; NaN counts as the lower bound.
    double bounded(double value) const;
    // The distance of the thumb's leading edge from the slider's, for `value`.
    double thumbOffset(double value) const;
    // 0 when the thumb stands exactly at the start, otherwise up to `kFillReach` past its leading edge.
    double fillWidth(double thumbOffset) const;
    // Where the tick's leading edge stands: three quarters of the thumb's travel.
    double tickOffset() const;
    // The value a drag stands for: the thumb moved `translation` points from `anchor`, kept within its
    // travel on both sides. Nothing when the slider has no travel.
    std::optional<double> draggedValue(double anchor, double translation) const;

    platform::ClosedRange<double> sliderRange;
    double thumbDiameter;
    double minimumOffset;
    double maximumOffset;  // may lie below the minimum on a slider narrower than its thumb
    double scaleFactor;    // points per unit of value
};

}  // namespace ovrix
