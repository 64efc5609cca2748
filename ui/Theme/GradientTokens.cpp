/*
 * Builds the gradients from ColorTokens and keeps each in a function-local static, so callers
 * share one object by reference.
 */
#include "ui/Theme/GradientTokens.hpp"

#include <vector>

#include "ui/Theme/ColorTokens.hpp"

namespace ovrix {

namespace {
platform::LinearGradient leadingToTrailing(std::vector<platform::Color> colors) {
    return {platform::Gradient(colors), platform::UnitPoint::leading(), platform::UnitPoint::trailing()};
}
}  // namespace

const platform::LinearGradient& GradientTokens::ovrixGradient() {
    // The first call also makes those of these colours that are not made yet; later calls return
    // the finished gradient.
    static const platform::LinearGradient gradient = leadingToTrailing(
        {ColorTokens::ovrixPurple(), ColorTokens::ovrixBlue(), ColorTokens::ovrixGreen(), ColorTokens::ovrixYellow(),
         ColorTokens::ovrixOrange(), ColorTokens::ovrixRed(), ColorTokens::ovrixPurple()});
    return gradient;
}

const platform::LinearGradient& GradientTokens::ovrixErrorGradient() {
    static const platform::LinearGradient gradient = leadingToTrailing({ColorTokens::ovrixRed()});
    return gradient;
}

}  // namespace ovrix
