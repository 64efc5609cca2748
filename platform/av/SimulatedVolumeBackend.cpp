/*
 * Keeps a volume in memory, with button presses that move it by whole steps. Both apply() and the
 * presses go through change(), which stores and reports under one lock.
 */
#include "platform/av/SimulatedVolumeBackend.hpp"

#include <algorithm>
#include <cmath>

namespace platform::av {

// NaN would pass through clamp, so non-finite values, infinity included, start at 0.
SimulatedVolumeBackend::SimulatedVolumeBackend(float initialVolume)
    : volume_(std::isfinite(initialVolume) ? std::clamp(initialVolume, 0.0f, 1.0f) : 0.0f) {}

float SimulatedVolumeBackend::read() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

bool SimulatedVolumeBackend::apply(float volume) {
    change(volume);
    return true;
}

void SimulatedVolumeBackend::setChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void SimulatedVolumeBackend::pressVolumeUp() {
    // From 3.4 steps, up gives 4 and down 3. The small tolerance keeps a rounded 2.99999 from
    // counting as below step 3, which would make the press do nothing.
    const float step = std::floor(read() * buttonSteps + 1e-4f) + 1;
    change(std::min(step, float{buttonSteps}) / buttonSteps);
}

void SimulatedVolumeBackend::pressVolumeDown() {
    const float step = std::ceil(read() * buttonSteps - 1e-4f) - 1;
    change(std::max(step, 0.0f) / buttonSteps);
}

void SimulatedVolumeBackend::change(float volume) {
    // Reported under the lock so that reports keep the order of the changes.
    std::lock_guard lock(mutex_);
    if (volume == volume_) return;
    volume_ = volume;
    if (handler_) handler_(volume);
}

}  // namespace platform::av
