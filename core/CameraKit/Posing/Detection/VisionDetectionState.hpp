#pragma once

#include <cstddef>
#include <functional>

namespace ovrix {

// Which verdict the per-frame pose detection computes.
enum class VisionDetectionState {
    idle = 0,      // judges nothing; clears both feedback values every frame
    pose = 1,      // framing and stance; publishes the pose feedback; draws the skeleton overlay
    position = 2,  // framing only; publishes the position feedback
};

}  // namespace ovrix
