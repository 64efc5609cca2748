#pragma once

namespace platform::device {

// How the device is held, as its motion sensors report it.
enum class DeviceOrientation { unknown, portrait, portraitUpsideDown, landscapeLeft, landscapeRight, faceUp, faceDown };

// The device's current orientation. A phone reports what its sensors see; here it is whatever was last
// set (by the simulated device or a test), portrait until then. Safe from any thread.
DeviceOrientation currentDeviceOrientation();
void setCurrentDeviceOrientation(DeviceOrientation orientation);

}  // namespace platform::device
