#pragma once

#include <optional>

#include "core/CameraKit/Posing/Detection/PoseTheme.hpp"
#include "platform/foundation/Export.hpp"

namespace ovrix {

// The only configuration a capture session takes: the theme of the pose overlay.
struct OVRIX_API CaptureSessionConfiguration {
    PoseTheme poseTheme;

    // No theme gives the default overlay theme.
    explicit CaptureSessionConfiguration(std::optional<PoseTheme> theme = std::nullopt)
        : poseTheme(theme ? *theme
                          : PoseTheme(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt)) {}
};

}  // namespace ovrix
