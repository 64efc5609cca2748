#pragma once

#include <memory>
#include <optional>

#include "core/MotionKit/MotionDetector.hpp"
#include "core/StateManagers/OvrixStateManager.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/Timer.hpp"

namespace ovrix {

// The leveling step: runs the motion detector and finishes once the debounced tilt verdict has
// stayed level for `waitTime` seconds. Lives on the main thread.
class LevelManager : public OvrixStateManager, public std::enable_shared_from_this<LevelManager> {
public:
    static std::shared_ptr<LevelManager> create(double waitTime, double maximumTiltDegrees);
    ~LevelManager() override;

    double waitTime() const override { return waitTime_; }
    OvrixState state() const override { return state_.get(); }
    platform::AnyPublisher<OvrixState> pub_state() const override { return state_.publisher(); }
    MotionDetector::Level levelState() const { return levelState_.get(); }
    platform::AnyPublisher<MotionDetector::Level> pub_levelState() const { return levelState_.publisher(); }
    double verticalRotation() const { return verticalRotation_.get(); }
    platform::AnyPublisher<double> pub_verticalRotation() const { return verticalRotation_.publisher(); }
    // The debounced verdict of this step's own readings: none from start() until the first of them
    // has passed the debounce. `levelState` holds the detector's starting value (or what an earlier
    // step left) until a reading changes it; this says whether the phone was measured at all.
    std::optional<MotionDetector::Level> measuredLevelState() const { return measuredLevelState_.get(); }
    platform::AnyPublisher<std::optional<MotionDetector::Level>> pub_measuredLevelState() const {
        return measuredLevelState_.publisher();
    }

    void start() override;
    void stop() override;
    // Re-arms the confirmation timer, or finishes at once without device motion.
    void check();

private:
    LevelManager(double waitTime, double maximumTiltDegrees);
    void subscribe();

    const double waitTime_;
    std::shared_ptr<platform::Timer> checkTimer_;
    const std::shared_ptr<MotionDetector> motionDetector_;
    platform::AnyCancellable levelStateCancelable_;
    platform::AnyCancellable verticalRotationCancelable_;
    platform::AnyCancellable measurementCancelable_;
    platform::Published<double> verticalRotation_{*this, 0.0};
    platform::Published<MotionDetector::Level> levelState_{*this, MotionDetector::Level::level};
    platform::Published<OvrixState> state_{*this, OvrixState::idle};
    platform::Published<std::optional<MotionDetector::Level>> measuredLevelState_{*this};
};

}  // namespace ovrix
