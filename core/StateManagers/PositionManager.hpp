#pragma once

#include <memory>

#include "core/StateManagers/DetectionStepManager.hpp"

namespace ovrix {

// The positioning step: watches the framing verdict and judges framing while it runs.
class PositionManager final : public DetectionStepManager {
public:
    static std::shared_ptr<PositionManager> create(DetectionSource source, double waitTime);

    // The last verdict that passed the debounce and the duplicate filter.
    std::optional<DetectionFeedback> positionResult() const { return result(); }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_positionResult() const { return pub_result(); }
    // True exactly when the last delivered verdict is approved.
    bool positionAcceptable() const { return acceptable(); }
    platform::AnyPublisher<bool> pub_positionAcceptable() const { return pub_acceptable(); }

private:
    using DetectionStepManager::DetectionStepManager;
};

}  // namespace ovrix
