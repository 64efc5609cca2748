#pragma once

#include <memory>
#include <optional>

#include "core/StateManagers/DetectionSource.hpp"
#include "core/StateManagers/OvrixStateManager.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/Timer.hpp"

namespace ovrix {

// The shared body of the positioning and posing steps: switches the camera's judgement to its own
// kind, passes the verdict on after a 0.1 s debounce without repeats, and finishes once the
// delivered verdict has stayed approved for `waitTime` seconds. Lives on the main thread.
class DetectionStepManager : public OvrixStateManager, public std::enable_shared_from_this<DetectionStepManager> {
public:
    ~DetectionStepManager() override;

    double waitTime() const override { return waitTime_; }
    OvrixState state() const override { return state_.get(); }
    platform::AnyPublisher<OvrixState> pub_state() const override { return state_.publisher(); }

    void start() override;
    void stop() override;
    // Invalidates a pending timer and arms a new one.
    void check();

protected:
    DetectionStepManager(DetectionSource source, VisionDetectionState mode, double waitTime);
    void subscribe();

    std::optional<DetectionFeedback> result() const { return result_.get(); }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_result() const { return result_.publisher(); }
    bool acceptable() const { return acceptable_.get(); }
    platform::AnyPublisher<bool> pub_acceptable() const { return acceptable_.publisher(); }

private:
    void deliver(const std::optional<DetectionFeedback>& verdict);

    const double waitTime_;
    std::shared_ptr<platform::Timer> checkTimer_;
    const DetectionSource source_;
    const VisionDetectionState mode_;
    platform::AnyCancellable stateCancellable_;
    platform::Published<bool> acceptable_{*this, false};
    platform::Published<std::optional<DetectionFeedback>> result_{*this, std::nullopt};
    platform::Published<OvrixState> state_{*this, OvrixState::idle};
};

}  // namespace ovrix
