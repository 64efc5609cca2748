/*
 * Feeds scripted motion readings to whoever polls the sensor, one per read, and logs the manager's
 * calls. A mutex guards the script, the last reading, the log and the read count.
 */
#include "testing/doubles/ScriptedMotionSource.hpp"

namespace platform::motion {

void ScriptedMotionSource::pushGravity(Acceleration gravity) {
    // The zero timestamp is a placeholder that read() overwrites.
    push({DeviceMotion{gravity, {}, 0}, nullptr});
}

void ScriptedMotionSource::pushError(MotionError code, std::string detail) {
    push({std::nullopt, std::make_shared<const platform::TypedError<MotionError>>(code, std::move(detail))});
}

void ScriptedMotionSource::pushEmpty() { push({}); }

void ScriptedMotionSource::push(MotionReading reading) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(reading));
}

MotionReading ScriptedMotionSource::read(platform::TimePoint time) {
    std::lock_guard lock(mutex_);
    ++reads_;
    // With A and B scripted, three reads give A, B, B; before anything is scripted, the default
    // reading is given.
    if (!script_.empty()) {
        last_ = std::move(script_.front());
        script_.pop_front();
    }
    MotionReading reading = last_;
    // Stamps the copy, so a repeated reading carries the time of each read; errors and empty
    // readings have no motion to stamp.
    if (reading.motion) reading.motion->timestamp = platform::secondsOf(time.time_since_epoch());
    return reading;
}

void ScriptedMotionSource::managerCalled(MotionManagerCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

std::vector<MotionManagerCall> ScriptedMotionSource::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int ScriptedMotionSource::readCount() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

}  // namespace platform::motion
