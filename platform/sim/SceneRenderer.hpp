#pragma once

#include <optional>
#include <vector>

#include "platform/av/DepthData.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/sim/PinholeCamera.hpp"
#include "platform/sim/Scene.hpp"

namespace platform::sim {

// Draws what the simulated camera sees: the room (a wall and a wooden floor, lit from above) and each
// person as a shaded figure of limbs, torso and head, nearest drawn last; and the matching depth map.
class SceneRenderer {
public:
    // An opaque picture of the camera's intrinsic size.
    static platform::Bitmap renderPicture(const Scene& scene, const SceneState& state, const PinholeCamera& camera);
    // The same picture drawn into memory kept in `frames` from earlier pictures (made again when the
    // camera's size changes), for a camera that renders frame after frame.
    static platform::Bitmap renderPicture(const Scene& scene, const SceneState& state, const PinholeCamera& camera,
                                          std::optional<platform::FrameBuffers>& frames);
    // Distances along the optical axis in metres, `width` × `height` covering the same view.
    static platform::av::DepthDataMap renderDepth(const Scene& scene, const SceneState& state,
                                                  const PinholeCamera& camera, int width, int height);

    // Metres from the camera to the back wall.
    static constexpr double wallDistance = 4.8;
};

}  // namespace platform::sim
