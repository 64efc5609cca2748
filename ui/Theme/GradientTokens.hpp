#pragma once

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Gradient.hpp"

namespace ovrix {

// The framework's gradients, from the leading to the trailing edge with evenly spaced colours, made
// once, on first use, from any thread.
struct OVRIX_API GradientTokens {
    // Purple, blue, green, yellow, orange, red and purple again, so both edges match.
    static const platform::LinearGradient& ovrixGradient();
    // Red alone: a uniform red.
    static const platform::LinearGradient& ovrixErrorGradient();
};

}  // namespace ovrix
