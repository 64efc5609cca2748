/*
 * Keeps one orientation for the whole process in an atomic, so reads and writes from different
 * threads need no lock.
 */
#include "platform/device/DeviceOrientation.hpp"

#include <atomic>

namespace platform::device {
namespace {
std::atomic<DeviceOrientation> current{DeviceOrientation::portrait};
}  // namespace

DeviceOrientation currentDeviceOrientation() { return current.load(); }
void setCurrentDeviceOrientation(DeviceOrientation orientation) { current.store(orientation); }

}  // namespace platform::device
