/*
 * Keeps one detector slot for the process behind a mutex; both are function-local statics, built
 * on first use, so install also works during static initialisation.
 */
#include "platform/vision/BodyPoseDetector.hpp"

#include <mutex>
#include <utility>

namespace platform::vision {
namespace {

std::mutex& installedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<BodyPoseDetector>& installedDetector() {
    static std::shared_ptr<BodyPoseDetector> detector;
    return detector;
}

}  // namespace

void BodyPoseDetector::install(std::shared_ptr<BodyPoseDetector> detector) {
    std::lock_guard lock(installedMutex());
    installedDetector() = std::move(detector);
}

std::shared_ptr<BodyPoseDetector> BodyPoseDetector::installed() {
    std::lock_guard lock(installedMutex());
    // Copied while the lock is held, so the caller's detector survives a later install.
    return installedDetector();
}

}  // namespace platform::vision
