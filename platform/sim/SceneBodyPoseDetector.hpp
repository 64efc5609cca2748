#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/sim/PinholeCamera.hpp"
#include "platform/sim/SceneTimeline.hpp"
#include "platform/vision/BodyPoseDetector.hpp"

namespace platform::sim {

// The body-pose service of the simulated phone: for a picture the simulated camera took, it reports
// the joints of the people the scene placed in it, as a detector would see them. Joints outside the
// picture are left out; joints the body hides (the face of someone turned away, the far ear in
// profile) get a low confidence; the far side of a body in profile a middling one. A mirrored picture
// shows a mirror image of each body, so its left and right joints are reported swapped, as a detector
// names them by how they look.
//
// The camera registers each picture it renders; a picture the detector does not know is analysed
// as a mirrored front-camera picture of the scene at the current moment.
class OVRIX_API SceneBodyPoseDetector : public platform::vision::BodyPoseDetector {
public:
    // `sceneTime` gives the scene's time now (used for pictures the camera did not register).
    SceneBodyPoseDetector(std::shared_ptr<const SceneTimeline> timeline, std::function<double()> sceneTime);

    std::optional<std::vector<platform::vision::HumanBodyPoseObservation>> detectHumanBodyPoses(
        const platform::Bitmap& image) override;

    // Remembers what a rendered picture shows (the last few pictures are kept, by their pixels'
    // identity, without holding the pixels).
    void registerPicture(const platform::Bitmap& picture, const SceneState& state, const PinholeCamera& camera);

    // What the service reports for a picture of `state` taken by `camera`: one observation per person
    // with at least one joint in the picture, nearest last.
    static std::vector<platform::vision::HumanBodyPoseObservation> observe(const SceneState& state,
                                                                           const PinholeCamera& camera);

    static constexpr float visibleConfidence = 0.9f;
    static constexpr float partlyHiddenConfidence = 0.5f;
    static constexpr float hiddenConfidence = 0.1f;

private:
    struct Picture {
        const std::uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        SceneState state;
        PinholeCamera camera;
    };

    std::shared_ptr<const SceneTimeline> timeline_;
    std::function<double()> sceneTime_;
    std::mutex mutex_;
    std::deque<Picture> pictures_;
};

}  // namespace platform::sim
