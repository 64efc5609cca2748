#pragma once

#include <optional>
#include <vector>

#include "platform/vision/HumanBodyPoseObservation.hpp"

namespace platform::vision {

// A body-pose request with the service's default settings. It holds its results once an
// `ImageRequestHandler` has performed it; nothing changes them afterwards, so a completed request can
// be read from any thread.
class DetectHumanBodyPoseRequest {
public:
    DetectHumanBodyPoseRequest() = default;

    // No value until performed, or when the service reported none.
    const std::optional<std::vector<HumanBodyPoseObservation>>& results() const noexcept { return results_; }

private:
    friend class ImageRequestHandler;
    std::optional<std::vector<HumanBodyPoseObservation>> results_;
};

}  // namespace platform::vision
