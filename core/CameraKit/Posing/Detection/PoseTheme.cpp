/*
 * Settles a theme's optional settings into concrete values once, at construction, so readers of
 * its fields never have to test for a missing one.
 */
#include "core/CameraKit/Posing/Detection/PoseTheme.hpp"

#include <utility>

namespace ovrix {
namespace {

// A single stop gives a solid fill, as there is no second colour to blend towards.
platform::Gradient singleStop(platform::Color color) { return platform::Gradient(std::vector<platform::GradientStop>{{color, 0.0}}); }

}  // namespace

// Inside each initializer the shared name means the argument, not the field. Only an absent
// argument takes the default: a lineWidth of 0.0 stays 0.0, while nullopt gives 35.0.
PoseTheme::PoseTheme(std::optional<platform::Gradient> acceptableGradient,
                     std::optional<platform::Gradient> unacceptableGradient, std::optional<double> lineWidth,
                     std::optional<float> pointThreshold, std::optional<double> pointRadius,
                     std::optional<platform::Color> pointFillColor, std::optional<platform::Color> pointStrokeColor)
    : acceptableGradient(acceptableGradient ? std::move(*acceptableGradient)
                                            : singleStop(platform::Color::systemGreen())),
      unacceptableGradient(unacceptableGradient ? std::move(*unacceptableGradient)
                                                : singleStop(platform::Color::white())),
      lineWidth(lineWidth.value_or(35.0)),
      pointThreshold(pointThreshold.value_or(0.2f)),
      pointRadius(pointRadius.value_or(20.0)),
      pointFillColor(pointFillColor.value_or(platform::Color::white())),
      pointStrokeColor(pointStrokeColor.value_or(platform::Color::darkGray())) {}

}  // namespace ovrix
