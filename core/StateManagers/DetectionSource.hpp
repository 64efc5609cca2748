#pragma once

#include <functional>
#include <optional>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Detection/VisionDetectionState.hpp"
#include "platform/combine/AnyPublisher.hpp"

namespace ovrix {

// What a positioning or posing step needs of the camera session: the publisher of the verdict it
// watches, and the switch of the camera session's per-frame judgement. The closures hold the camera
// session strongly.
struct DetectionSource {
    platform::AnyPublisher<std::optional<DetectionFeedback>> feedback;
    std::function<void(VisionDetectionState)> setVisionDetection;
};

}  // namespace ovrix
