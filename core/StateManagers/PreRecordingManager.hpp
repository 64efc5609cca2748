#pragma once

#include <memory>

#include "core/StateManagers/OvrixStateManager.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/Published.hpp"
#include "platform/combine/TimerPublisher.hpp"

namespace ovrix {

// A shorter countdown from 4, finishing on the fifth tick. Its one-second ticks run from creation
// until release; start() and stop() change only the count and the state.
class PreRecordingManager final : public OvrixStateManager,
                                  public std::enable_shared_from_this<PreRecordingManager> {
public:
    static constexpr int startTime = 4;

    static std::shared_ptr<PreRecordingManager> create();

    double waitTime() const override { return 0.0; }
    OvrixState state() const override { return state_.get(); }
    platform::AnyPublisher<OvrixState> pub_state() const override { return state_.publisher(); }
    int countDown() const { return countDown_.get(); }
    platform::AnyPublisher<int> pub_countDown() const { return countDown_.publisher(); }

    void start() override;
    void stop() override;

private:
    PreRecordingManager();
    void tick();

    platform::AnyCancellable recordingStateCancellable_;
    platform::Published<int> countDown_{*this, startTime};
    platform::Published<OvrixState> state_{*this, OvrixState::idle};
    const platform::TimerPublisher::Autoconnect countdownTimer_{platform::TimerPublisher(1.0).autoconnect()};
};

}  // namespace ovrix
