#pragma once

#include <vector>

namespace platform {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// How a path is stroked. The defaults are those of the phone platform's graphics context (width 1,
// butt caps, miter joins, miter limit 10, no dashes).
struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash = {};  // on/off lengths, starting with "on"; empty = solid
    double dashPhase = 0;      // how far into the pattern the stroke starts

    bool operator==(const StrokeStyle&) const = default;
};

}  // namespace platform
