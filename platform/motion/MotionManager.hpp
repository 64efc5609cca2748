#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/motion/DeviceMotion.hpp"
#include "platform/motion/MotionSource.hpp"

namespace platform::motion {

// Device-motion updates from the installed motion source. Updates come every update interval of
// the current clock, on the queue given at start; on a serial queue they never overlap, and an update
// that falls due while the previous one has not run yet is skipped rather than queued. Start and
// stop it from one thread at a time.
class OVRIX_API MotionManager {
public:
    using DeviceMotionHandler =
        std::function<void(const std::optional<DeviceMotion>& motion, const std::shared_ptr<const platform::Error>& error)>;

    // Uses the source installed now.
    MotionManager();
    explicit MotionManager(std::shared_ptr<MotionSource> source);
    // Stops the updates.
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isDeviceMotionAvailable() const;
    bool isDeviceMotionActive() const;
    platform::TimeInterval deviceMotionUpdateInterval() const;
    // Takes effect at the next start.
    void setDeviceMotionUpdateInterval(platform::TimeInterval interval);

    // Does nothing while device motion is unavailable. A second start replaces the first.
    void startDeviceMotionUpdates(platform::DispatchQueue queue, DeviceMotionHandler handler);
    void stopDeviceMotionUpdates();
    void stopAccelerometerUpdates();
    void stopMagnetometerUpdates();
    void stopGyroUpdates();

    class Updates;

private:
    std::shared_ptr<MotionSource> source_;
    platform::TimeInterval interval_;
    std::shared_ptr<Updates> updates_;
};

}  // namespace platform::motion
