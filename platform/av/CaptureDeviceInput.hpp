#pragma once

#include <memory>

#include "platform/av/CaptureDevice.hpp"

namespace platform::av {

// A device as the input of a capture session.
class CaptureDeviceInput {
public:
    // Throws TypedError<CameraError>::deviceUnavailable when the device cannot be used.
    static std::shared_ptr<CaptureDeviceInput> make(std::shared_ptr<CaptureDevice> device);

    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

private:
    std::shared_ptr<CaptureDevice> device_;
};

}  // namespace platform::av
