#pragma once

#include <memory>

#include "core/StateManagers/OvrixStateManager.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/Published.hpp"
#include "platform/combine/TimerPublisher.hpp"

namespace ovrix {

// The recording step's countdown: from 11 down to 0 once a second on the main run loop, finishing
// on the twelfth tick. Lives on the main thread.
class RecordingManager final : public OvrixStateManager, public std::enable_shared_from_this<RecordingManager> {
public:
    static constexpr int startCount = 11;

    static std::shared_ptr<RecordingManager> create();
    ~RecordingManager() override;

    double waitTime() const override { return 3.0; }
    OvrixState state() const override { return state_.get(); }
    platform::AnyPublisher<OvrixState> pub_state() const override { return state_.publisher(); }
    int countDown() const { return countDown_.get(); }
    void setCountDown(int count) { countDown_.set(count); }
    platform::AnyPublisher<int> pub_countDown() const { return countDown_.publisher(); }

    // Resets the count, (re)connects the one-second timer, then becomes running. A running
    // connection is ended first, so a second start never leaves two timers ticking.
    void start() override;
    // Ends the timer connection and becomes finished; the count keeps its value.
    void stop() override;

private:
    RecordingManager();
    void tick();

    platform::AnyCancellable recordingStateCancellable_;
    platform::Published<int> countDown_{*this, startCount};
    platform::Published<OvrixState> state_{*this, OvrixState::idle};
    const platform::TimerPublisher countdownTimer_{1.0};
    std::shared_ptr<platform::Cancellable> countdownTimerCancellable_;
};

}  // namespace ovrix
