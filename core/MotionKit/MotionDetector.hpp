#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/motion/DeviceMotion.hpp"
#include "platform/motion/MotionManager.hpp"

namespace ovrix {

// The phone's tilt from device-motion gravity: a rotation in the screen plane and a forward or
// backward tilt, both in whole degrees, and a verdict on whether the phone stands upright. Values are
// written on the detector's own serial "DeviceMotionQueue", so two updates never overlap; subscribers
// receive them there. Create it with std::make_shared: running updates keep it alive until stop().
class OVRIX_API MotionDetector : public platform::ObservableObject, public std::enable_shared_from_this<MotionDetector> {
public:
    enum class Level {
        backwards,  // the vertical rotation is above the tolerance
        forwards,   // the vertical rotation is below -3
        level,
    };

    explicit MotionDetector(double maximumTiltDegrees);
    ~MotionDetector() override;

    // Replaces the motion manager and starts updates, or, without device motion, forces the level
    // verdict on the calling thread.
    void start();
    // Stops every update and drops the motion manager; the values keep what they last held.
    void stop();
    // False while there is no motion manager (before the first start and after stop).
    bool isDeviceMotionAvailable() const;

    double horizontalRotation() const { return horizontalRotation_.get(); }
    double verticalRotation() const { return verticalRotation_.get(); }
    Level level() const { return level_.get(); }
    platform::AnyPublisher<double> pub_horizontalRotation() const { return horizontalRotation_.publisher(); }
    platform::AnyPublisher<double> pub_verticalRotation() const { return verticalRotation_.publisher(); }
    platform::AnyPublisher<Level> pub_level() const { return level_.publisher(); }

private:
    void createMotionManager();
    void updateMotionData(const platform::motion::DeviceMotion& motion);
    void forceLevelState();

    const platform::DispatchQueue operationQueue_;
    mutable std::mutex managerMutex_;
    std::shared_ptr<platform::motion::MotionManager> motionManager_;
    const double maximumTiltDegrees_;
    platform::Published<double> horizontalRotation_{*this, 0.0};
    platform::Published<double> verticalRotation_{*this, 0.0};
    platform::Published<Level> level_{*this, Level::backwards};
};

OVRIX_API std::string_view rawValue(MotionDetector::Level level);
// Case-sensitive, whole text; no value for any other text.
OVRIX_API std::optional<MotionDetector::Level> motionDetectorLevelFromRawValue(std::string_view text);
// backwards, forwards, level (`allCases`).
OVRIX_API std::vector<MotionDetector::Level> allMotionDetectorLevels();

}  // namespace ovrix
