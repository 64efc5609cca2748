#pragma once

#include <cstddef>

#include "platform/ui/View.hpp"

namespace ovrix {

// Hatch stripes: vertical stripes `spacing` points wide with gaps of the same width, laid from
// x = 0 of the shape's own space over the full height. n = ⌊width ÷ spacing⌋ gives n + 1 stripes, so
// the pattern runs on past the right edge to about twice the width (callers rotate it by 45° and
// clip it). Filled with the foreground style.
//
// A spacing that is not a positive finite number, a negative or non-finite size, or a ratio that
// is not finite gives an empty path; at most kMaximumStripes stripes are laid.
struct DashShape : platform::Shape<DashShape> {
    static constexpr std::size_t kMaximumStripes = 10'000;

    explicit DashShape(double spacing) : spacing(spacing) {}
    platform::Path path(const platform::Rect& rect) const override;

    double spacing;
};

struct DashShape_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
