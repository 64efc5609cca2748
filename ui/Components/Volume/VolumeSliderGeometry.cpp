/*
 * Converts between volume values and thumb offsets in both directions. The constructor fixes the
 * measures, `thumbOffset` maps a value to points and `draggedValue` maps points back, both clamped
 * to the same travel.
 */
#include "ui/Components/Volume/VolumeSliderGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace ovrix {

namespace {
double finiteOrZero(double x) { return std::isfinite(x) ? x : 0; }
}  // namespace

// Each measure uses the ones before it, so the members' declaration order matters. A 300 by 80
// slider over 0 to 1 gives a thumb of 52, a maximum offset of 248 and a scale of 248.
VolumeSliderGeometry::VolumeSliderGeometry(platform::Size size, platform::ClosedRange<double> range)
    : sliderRange(range),
      thumbDiameter(finiteOrZero(size.height) * kThumbHeightRatio),
      minimumOffset(0),
      maximumOffset(finiteOrZero(size.width) - thumbDiameter),
      scaleFactor((maximumOffset - minimumOffset) / (range.upperBound - range.lowerBound)) {}

bool VolumeSliderGeometry::hasTravel() const {
    return maximumOffset > minimumOffset && std::isfinite(scaleFactor) && scaleFactor > 0;
}

double VolumeSliderGeometry::bounded(double value) const {
    // Reversed or NaN bounds are caught before `clamped`, which needs an ordered range.
    if (!(sliderRange.upperBound >= sliderRange.lowerBound)) return finiteOrZero(sliderRange.lowerBound);
    return finiteOrZero(sliderRange.clamped(value));
}

double VolumeSliderGeometry::thumbOffset(double value) const {
    if (!hasTravel()) return minimumOffset;
    const double offset = (bounded(value) - sliderRange.lowerBound) * scaleFactor + minimumOffset;
    return std::clamp(offset, minimumOffset, maximumOffset);
}

double VolumeSliderGeometry::fillWidth(double offset) const { return offset == 0 ? 0 : std::max(0.0, offset + kFillReach); }

double VolumeSliderGeometry::tickOffset() const { return std::max(minimumOffset, 0.75 * maximumOffset); }

// With those measures, an anchor of 124 moved by 62 lands at 186, which is the value 0.75.
std::optional<double> VolumeSliderGeometry::draggedValue(double anchor, double translation) const {
    if (!hasTravel() || !std::isfinite(anchor) || !std::isfinite(translation)) return std::nullopt;
    const double offset = std::clamp(anchor + translation, minimumOffset, maximumOffset);
    return bounded((offset - minimumOffset) / scaleFactor + sliderRange.lowerBound);
}

}  // namespace ovrix
