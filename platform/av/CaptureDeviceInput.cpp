/*
 * Turns a camera into a session input, raising deviceUnavailable for a null device and letting the
 * device itself refuse first.
 */
#include "platform/av/CaptureDeviceInput.hpp"

#include "platform/av/CameraError.hpp"

namespace platform::av {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(std::shared_ptr<CaptureDevice> device) {
    if (!device) platform::raise(CameraError::deviceUnavailable, "no device");
    device->checkInputCanBeMade();
    return std::make_shared<CaptureDeviceInput>(std::move(device));
}

}  // namespace platform::av
