#pragma once

namespace platform::motion {

// Accelerations in units of g, in the device frame: x to the right of the screen, y towards its
// top, z out of the screen.
struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    constexpr bool operator==(const Acceleration&) const = default;
};

// One device-motion reading.
struct DeviceMotion {
    Acceleration gravity;           // an upright phone in portrait reads (0, -1, 0)
    Acceleration userAcceleration;  // what the person adds to gravity
    double timestamp = 0;           // seconds on the clock the updates run on
};

}  // namespace platform::motion
