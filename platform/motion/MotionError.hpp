#pragma once

#include <string_view>

#include "platform/foundation/Error.hpp"

namespace platform::motion {

enum class MotionError {
    deviceMotionUnavailable,
    sensorFailure,  // the sensor gave no usable reading this time
};

std::string_view describe(MotionError error);

}  // namespace platform::motion
