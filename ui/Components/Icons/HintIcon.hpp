#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// The look the hint icons and the animated icon share: a glyph centred on an 82-point filled circle.
// The glyph keeps its own size and is not clipped to the circle.
struct HintIcon {
    static constexpr double kSide = 82;
    static platform::AnyView onCircle(const platform::Color& circle, const platform::AnyView& glyph);
};

}  // namespace ovrix
