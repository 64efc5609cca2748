#pragma once

#include <optional>
#include <vector>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix {

// Reduces the framing and stance verdicts of a frame to one feedback value.
class DetectionFeedbackGenerator {
public:
    // Framing first when asked, then stance when asked; the first verdict that is not approved decides.
    static DetectionFeedback generateFeedback(const std::optional<std::vector<Pose>>& poses, bool includePosition,
                                              bool includePose);
};

}  // namespace ovrix
