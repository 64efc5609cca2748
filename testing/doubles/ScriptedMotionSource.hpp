#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/motion/MotionError.hpp"
#include "platform/motion/MotionSource.hpp"

namespace platform::motion {

// A sensor for tests: gives the scripted readings in order, then keeps giving the last one, and
// records the calls made on it.
class ScriptedMotionSource : public MotionSource {
public:
    explicit ScriptedMotionSource(bool available = true) : available_(available) {}

    void pushGravity(Acceleration gravity);
    void pushError(MotionError code, std::string detail = {});
    void pushEmpty();
    void push(MotionReading reading);

    bool isDeviceMotionAvailable() const override { return available_; }
    MotionReading read(platform::TimePoint time) override;
    void managerCalled(MotionManagerCall call) override;

    std::vector<MotionManagerCall> calls() const;
    int readCount() const;

private:
    const bool available_;
    mutable std::mutex mutex_;
    std::deque<MotionReading> script_;
    MotionReading last_;
    std::vector<MotionManagerCall> calls_;
    int reads_ = 0;
};

}  // namespace platform::motion
