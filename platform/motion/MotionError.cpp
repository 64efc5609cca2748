/*
 * Turns a motion error into fixed English text; a value outside the enum falls through to the
 * general message.
 */
#include "platform/motion/MotionError.hpp"

namespace platform::motion {

std::string_view describe(MotionError error) {
    switch (error) {
        case MotionError::deviceMotionUnavailable: return "Device motion is not available";
        case MotionError::sensorFailure: return "The motion sensor failed";
    }
    return "Motion error";
}

}  // namespace platform::motion
