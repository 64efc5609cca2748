#pragma once

#include "ui/Components/Card/OvrixCardStyle.hpp"

namespace ovrix {

// Where a banner stands.
enum class Position { top, bottom };

// The card style of a banner at `position`.
constexpr OvrixCardStyle cardStyle(Position position) {
    return position == Position::top ? OvrixCardStyle::bannerTop : OvrixCardStyle::bannerBottom;
}

}  // namespace ovrix
