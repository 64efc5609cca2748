#pragma once

#include <optional>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Gradient.hpp"

namespace ovrix {

// The look of the skeleton overlay, and the confidence at which a joint is kept.
struct OVRIX_API PoseTheme {
    platform::Gradient acceptableGradient;    // fills segments of an acceptable body part
    platform::Gradient unacceptableGradient;  // fills segments of an unacceptable body part
    double lineWidth;                         // segment width in pixels at full drawing scale
    float pointThreshold;                     // lowest confidence at which a joint becomes a landmark
    double pointRadius;                       // joint circle radius in pixels at full drawing scale
    platform::Color pointFillColor;
    platform::Color pointStrokeColor;

    // Every absent argument takes its default: solid system green, solid white, 35, 0.2, 20, white,
    // dark gray.
    PoseTheme(std::optional<platform::Gradient> acceptableGradient, std::optional<platform::Gradient> unacceptableGradient,
              std::optional<double> lineWidth, std::optional<float> pointThreshold, std::optional<double> pointRadius,
              std::optional<platform::Color> pointFillColor, std::optional<platform::Color> pointStrokeColor);
};

}  // namespace ovrix
