#pragma once

#include <string>

namespace ovrix {

// What the framework asks of the device it runs on.
struct Device {
    // The hardware model identifier (the machine field of uname, e.g. "x86_64"), read afresh at each
    // call; "Unknown iOS Device" when it is not valid UTF-8.
    static std::string modelIdentifier();
};

}  // namespace ovrix
