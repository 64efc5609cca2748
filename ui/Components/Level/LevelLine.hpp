#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// The fixed guide of the leveling step: a black dashed line (2 points wide, dashes of 14, round caps)
// between two black 10-point diamonds, with the default spacing and padding; the line runs along the
// top of its 3-point frame, half a point below the diamonds' centres. Black under any theme.
struct LevelLine : platform::View<LevelLine> {
    platform::AnyView body() const override;
};

struct LevelLine_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
