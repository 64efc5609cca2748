#pragma once

#include <memory>

#include "core/StateManagers/DetectionStepManager.hpp"

namespace ovrix {

// The posing step: watches the framing-and-stance verdict and judges the stance while it runs.
class PoseManager final : public DetectionStepManager {
public:
    static std::shared_ptr<PoseManager> create(DetectionSource source, double waitTime);

    // The last verdict that passed the debounce and the duplicate filter.
    std::optional<DetectionFeedback> poseResult() const { return result(); }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_poseResult() const { return pub_result(); }
    // True exactly when the last delivered verdict is approved.
    bool poseAcceptable() const { return acceptable(); }
    platform::AnyPublisher<bool> pub_poseAcceptable() const { return pub_acceptable(); }

private:
    using DetectionStepManager::DetectionStepManager;
};

}  // namespace ovrix
