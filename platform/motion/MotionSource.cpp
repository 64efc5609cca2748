/*
 * Keeps one motion source for the whole process behind a mutex; installed() hands out shared
 * ownership, so a source in use outlives its replacement by a later install().
 */
#include "platform/motion/MotionSource.hpp"

#include <mutex>

namespace platform::motion {
namespace {

std::mutex installedMutex;
std::shared_ptr<MotionSource>& installedSource() {
    static std::shared_ptr<MotionSource> source;
    return source;
}

}  // namespace

void MotionSource::install(std::shared_ptr<MotionSource> source) {
    std::lock_guard lock(installedMutex);
    installedSource() = std::move(source);
}

std::shared_ptr<MotionSource> MotionSource::installed() {
    std::lock_guard lock(installedMutex);
    return installedSource();
}

}  // namespace platform::motion
