#pragma once

#include <memory>

#include "platform/av/CaptureDevice.hpp"
#include "platform/av/CaptureDeviceInput.hpp"

namespace ovrix {

// The front depth camera at `position`, set up for `frameRate` frames per second (colour space,
// distortion correction, frame durations, depth format) and wrapped in a device input; none when
// there is no such camera or no input can be made (that failure is printed). When the device cannot
// be locked the failure is printed and the input is made with the device's settings as they are.
std::shared_ptr<platform::av::CaptureDeviceInput> createCameraInput(platform::av::CaptureDevice::Position position,
                                                                    double frameRate);

// These change the device and need its configuration lock.
// sRGB, and lens-distortion correction where the device has it.
void configureDevice(platform::av::CaptureDevice& device);
// Video frame durations for `frameRate` within the fastest frame-rate range of the active format;
// nothing changes when there is no range, the range starts above the rate, or the rate is not a
// whole number of frames per second of at least 1 that fits 32 bits.
void configureFrameRate(platform::av::CaptureDevice& device, double frameRate);
// The widest 32-bit float depth format at most 320 pixels wide (none when there is none), its frame
// duration for `frameRate`, exposures of at most 1/60 s, and no subject-area monitoring.
void configureDepthFrameRate(platform::av::CaptureDevice& device, double frameRate);

}  // namespace ovrix
