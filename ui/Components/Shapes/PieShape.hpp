#pragma once

#include <numbers>

#include "platform/ui/View.hpp"

namespace ovrix {

// A closed wedge from 12 o'clock, clockwise on screen, sweeping `progress` of a full turn of the
// circle whose diameter is the rectangle's width (centre (w/2, w/2): only the width counts).
// `progress` is the animatable value, so an animated change sweeps the moving edge.
//
// The drawn sweep is `progress` clamped to [0, 1] (NaN draws nothing): a value outside that range
// would otherwise send the arc the long way round and flash a nearly full pie.
struct PieShape : platform::Shape<PieShape> {
    explicit PieShape(double progress) : progress(progress) {}

    double animatableData() const { return progress; }
    void setAnimatableData(double value) { progress = value; }
    platform::Path path(const platform::Rect& rect) const override;

    double progress;
    double startAngle = 1.5 * std::numbers::pi;

private:
    double endAngle() const;
};

}  // namespace ovrix
