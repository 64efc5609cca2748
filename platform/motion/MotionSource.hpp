#pragma once

#include <memory>
#include <optional>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/motion/DeviceMotion.hpp"

namespace platform::motion {

// What one update delivers: a reading, an error, both or neither.
struct MotionReading {
    std::optional<DeviceMotion> motion;
    std::shared_ptr<const platform::Error> error;
};

// The calls a motion manager makes on the sensor, in order (a test can watch them).
enum class MotionManagerCall {
    startDeviceMotionUpdates,
    stopDeviceMotionUpdates,
    stopAccelerometerUpdates,
    stopMagnetometerUpdates,
    stopGyroUpdates,
};

// The motion sensor behind every motion manager: the simulated phone's scene, or a test's script.
// One source is installed for the process; without one, device motion is unavailable.
class OVRIX_API MotionSource {
public:
    virtual ~MotionSource() = default;
    virtual bool isDeviceMotionAvailable() const = 0;
    // The update interval a new manager reports.
    virtual platform::TimeInterval defaultUpdateInterval() const { return 0.01; }
    // The reading at `time` on the current clock. Called on the updates' queue, one at a time.
    virtual MotionReading read(platform::TimePoint time) = 0;
    virtual void managerCalled(MotionManagerCall) {}

    // Thread-safe; null uninstalls.
    static void install(std::shared_ptr<MotionSource> source);
    static std::shared_ptr<MotionSource> installed();
};

}  // namespace platform::motion
