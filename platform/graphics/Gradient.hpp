#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Angle.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

struct GradientStop {
    Color color;
    double location = 0;  // 0 … 1 along the gradient
    bool operator==(const GradientStop&) const = default;
};

// Colour stops, kept sorted by location. A gradient with one colour paints that colour everywhere.
class OVRIX_API Gradient {
public:
    Gradient() = default;
    // Colours spaced evenly from 0 to 1; one colour sits at 0.
    explicit Gradient(const std::vector<Color>& colors);
    explicit Gradient(std::vector<GradientStop> stops);

    const std::vector<GradientStop>& stops() const { return stops_; }
    // The colour when every stop has the same colour (or there is one stop); absent otherwise.
    std::optional<Color> solidColor() const;
    // Interpolated colour at a location, padded with the end colours outside the stops.
    Color colorAt(double location) const;
    bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientStop> stops_;
};

// A linear gradient in absolute coordinates of the space it is drawn in. The ends are padded with the
// end colours unless told not to ("draws before start" / "draws after end").
struct LinearGradientPaint {
    Gradient gradient;
    Point start;
    Point end;
    bool drawsBeforeStart = true;
    bool drawsAfterEnd = true;

    bool operator==(const LinearGradientPaint&) const = default;
};

// Colours sweep around `center` from startAngle to endAngle; angles grow from +x towards +y. When the
// sweep is less than a full turn, the gap shades from the last colour back to the first one, meeting
// halfway across the gap.
struct AngularGradientPaint {
    Gradient gradient;
    Point center;
    Angle startAngle;
    Angle endAngle = Angle::degrees(360);
};

// What a fill or stroke is painted with.
using Paint = std::variant<Color, LinearGradientPaint, AngularGradientPaint>;

// The declarative toolkit's gradient styles, placed by unit points of the shape's rectangle.
struct OVRIX_API LinearGradient {
    Gradient gradient;
    UnitPoint startPoint = UnitPoint::top();
    UnitPoint endPoint = UnitPoint::bottom();

    LinearGradientPaint paint(const Rect& in) const { return {gradient, in.point(startPoint), in.point(endPoint)}; }
};

struct AngularGradient {
    Gradient gradient;
    UnitPoint center = UnitPoint::center();
    Angle startAngle;
    Angle endAngle = Angle::degrees(360);

    AngularGradientPaint paint(const Rect& in) const { return {gradient, in.point(center), startAngle, endAngle}; }
};

}  // namespace platform
