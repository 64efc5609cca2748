/*
 * Turns the gravity vector of each motion update into two whole-degree angles and a verdict, and
 * publishes all three. Starting builds a fresh motion manager and gives it a handler that runs on
 * the detector's queue; where no reading can be had, the values are forced to level instead. The
 * manager pointer is shared between threads under a mutex, and start and stop take it into a local
 * first so that they call the manager unlocked.
 */
#include "core/MotionKit/MotionDetector.hpp"

#include <cmath>
#include <iostream>
#include <numbers>

#include "platform/foundation/Error.hpp"

namespace ovrix {

namespace {

// The comparison is strict, so -3 itself still counts as level. Only the upper bound comes from
// the constructor.
constexpr double lowerTiltBound = -3.0;

}  // namespace

MotionDetector::MotionDetector(double maximumTiltDegrees)
    : operationQueue_("DeviceMotionQueue", platform::QualityOfService::utility),
      maximumTiltDegrees_(maximumTiltDegrees) {}

MotionDetector::~MotionDetector() { stop(); }

void MotionDetector::start() {
    createMotionManager();
    std::shared_ptr<platform::motion::MotionManager> manager;
    {
        std::lock_guard lock(managerMutex_);
        // The local copy keeps the manager alive if another thread calls stop once the lock is
        // released.
        manager = motionManager_;
    }
    if (!manager->isDeviceMotionAvailable()) {
        forceLevelState();
        return;
    }
    // The handler keeps the detector alive while updates run.
    manager->startDeviceMotionUpdates(
        operationQueue_,
        [self = shared_from_this()](const std::optional<platform::motion::DeviceMotion>& motion,
                                    const std::shared_ptr<const platform::Error>& error) {
            // An error is looked at before the reading, and a delivery with neither counts as
            // level too.
            if (error) {
                std::cout << "Motion Error: " << error->what() << std::endl;
                self->forceLevelState();
            } else if (motion) {
                self->updateMotionData(*motion);
            } else {
                self->forceLevelState();
            }
        });
}

void MotionDetector::stop() {
    std::shared_ptr<platform::motion::MotionManager> manager;
    {
        std::lock_guard lock(managerMutex_);
        // Moving the pointer out under the lock means that only one of two overlapping calls gets
        // the manager; the other finds none and returns.
        manager = std::move(motionManager_);
        motionManager_.reset();
    }
    if (!manager) return;
    manager->stopDeviceMotionUpdates();
    manager->stopAccelerometerUpdates();
    manager->stopMagnetometerUpdates();
    manager->stopGyroUpdates();
}

bool MotionDetector::isDeviceMotionAvailable() const {
    std::lock_guard lock(managerMutex_);
    return motionManager_ && motionManager_->isDeviceMotionAvailable();
}

void MotionDetector::createMotionManager() {
    // The old manager must stop before its pointer is replaced. This also has to come before the
    // lock below, because stop takes the same non-recursive mutex.
    stop();
    auto manager = std::make_shared<platform::motion::MotionManager>();
    // Twice the interval means half as many updates.
    manager->setDeviceMotionUpdateInterval(manager->deviceMotionUpdateInterval() * 2);
    std::lock_guard lock(managerMutex_);
    motionManager_ = std::move(manager);
}

// Gravity (0, -1, 0), the phone upright, gives 0 for both angles. The horizontal angle runs from
// -360 to 0: with y near -1, an x of 0.1 gives -6 and an x of -0.1 gives -354. A z of 0.1 gives a
// vertical angle of -6, so forwards, and a z of -0.1 gives 6.
void MotionDetector::updateMotionData(const platform::motion::DeviceMotion& motion) {
    const double x = motion.gravity.x;
    const double y = motion.gravity.y;
    const double z = motion.gravity.z;
    constexpr double pi = std::numbers::pi;
    // std::round takes halves away from zero.
    const double horizontal = std::round(((std::atan2(x, y) - pi) * 180) / pi);
    // Dividing by the length keeps the acos argument between -1 and 1 when the vector is not
    // exactly of unit length.
    const double magnitude = std::sqrt(x * x + y * y + z * z);
    const double vertical = std::round(((std::acos(z / magnitude) * 180) / pi) - 90);
    Level verdict = Level::level;
    // The rounded angle is compared: with a tolerance of 5, a tilt of 5.4 is still level and 5.6
    // is backwards.
    if (vertical > maximumTiltDegrees_) {
        verdict = Level::backwards;
    } else if (vertical < lowerTiltBound) {
        verdict = Level::forwards;
    }
    horizontalRotation_.set(horizontal);
    verticalRotation_.set(vertical);
    // Set last, so whoever reacts to the verdict finds both angles already from the same reading.
    level_.set(verdict);
}

// The verdict starts as backwards, so without this a detector that gets no readings would never
// report level.
void MotionDetector::forceLevelState() {
    level_.set(Level::level);
    horizontalRotation_.set(0);
    verticalRotation_.set(0);
}

std::string_view rawValue(MotionDetector::Level level) {
    switch (level) {
        case MotionDetector::Level::backwards: return "backwards";
        case MotionDetector::Level::forwards: return "forwards";
        case MotionDetector::Level::level: return "level";
    }
    return {};
}

std::optional<MotionDetector::Level> motionDetectorLevelFromRawValue(std::string_view text) {
    for (auto level : allMotionDetectorLevels()) {
        if (rawValue(level) == text) return level;
    }
    return std::nullopt;
}

std::vector<MotionDetector::Level> allMotionDetectorLevels() {
    return {MotionDetector::Level::backwards, MotionDetector::Level::forwards, MotionDetector::Level::level};
}

}  // namespace ovrix
