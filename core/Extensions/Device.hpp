#pragma once

#include <string>
#include <vector>

namespace ovrix {

// What the framework asks of the device it runs on.
struct Device {
    // The hardware model identifier (the machine field of uname, e.g. "x86_64"), read afresh at each
    // call; "Unknown iOS Device" when it is not valid UTF-8.
    static std::string modelIdentifier();
    // True when the environment has SIMULATOR_DEVICE_NAME, whatever its value (empty included).
    static bool isSimulator();
    // Model identifiers of phones and tablets without a front depth camera (59, built afresh).
    static std::vector<std::string> incompatibleDevices();
};

}  // namespace ovrix
