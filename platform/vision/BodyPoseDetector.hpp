#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/vision/HumanBodyPoseObservation.hpp"

namespace platform::vision {

// The engine behind body-pose requests. One detector is installed for the process, as the phone's
// vision service is; the simulated devices install one driven by their scene, tests a scripted one.
class OVRIX_API BodyPoseDetector {
public:
    virtual ~BodyPoseDetector() = default;

    // Analyses the image upright, synchronously on the caller's thread. No value: the service reports
    // no results. Throws platform::Error (or another std::exception) when the analysis fails.
    virtual std::optional<std::vector<HumanBodyPoseObservation>> detectHumanBodyPoses(
        const platform::Bitmap& image) = 0;

    // Thread-safe; a null detector uninstalls.
    static void install(std::shared_ptr<BodyPoseDetector> detector);
    static std::shared_ptr<BodyPoseDetector> installed();
};

}  // namespace platform::vision
