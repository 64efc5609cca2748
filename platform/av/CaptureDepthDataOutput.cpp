/*
 * Guards the depth output's two switches with a mutex of their own, so using them does not contend
 * for the base class's lock. The setters only store the value.
 */
#include "platform/av/CaptureDepthDataOutput.hpp"

namespace platform::av {

bool CaptureDepthDataOutput::isFilteringEnabled() const {
    std::lock_guard lock(settingsMutex_);
    return filtering_;
}
void CaptureDepthDataOutput::setFilteringEnabled(bool enabled) {
    std::lock_guard lock(settingsMutex_);
    filtering_ = enabled;
}
bool CaptureDepthDataOutput::alwaysDiscardsLateDepthData() const {
    std::lock_guard lock(settingsMutex_);
    return discardsLate_;
}
void CaptureDepthDataOutput::setAlwaysDiscardsLateDepthData(bool discards) {
    std::lock_guard lock(settingsMutex_);
    discardsLate_ = discards;
}

}  // namespace platform::av
