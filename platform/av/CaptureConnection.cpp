/*
 * Holds the capture settings of one connection. The changeable ones are read and written one at a
 * time under the mutex, so another thread can see one of two related changes before the other. The
 * support queries combine the media type with the capabilities given at construction; both are
 * const and need no lock.
 */
#include "platform/av/CaptureConnection.hpp"

namespace platform::av {

CaptureConnection::CaptureConnection(std::weak_ptr<CaptureDeviceInput> input, std::weak_ptr<CaptureOutput> output,
                                     MediaType mediaType, ConnectionCapabilities capabilities)
    : input_(std::move(input)), output_(std::move(output)), mediaType_(mediaType), capabilities_(capabilities) {}

bool CaptureConnection::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}
void CaptureConnection::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

// The capability alone is not enough: a depth connection answers false even when its capabilities
// include orientation.
bool CaptureConnection::isVideoOrientationSupported() const {
    return mediaType_ == MediaType::video && capabilities_.videoOrientation;
}
VideoOrientation CaptureConnection::videoOrientation() const {
    std::lock_guard lock(mutex_);
    return orientation_;
}
// Stored even when isVideoOrientationSupported() is false, so callers that depend on the effect
// ask first.
void CaptureConnection::setVideoOrientation(VideoOrientation orientation) {
    std::lock_guard lock(mutex_);
    orientation_ = orientation;
}

bool CaptureConnection::isVideoMirroringSupported() const {
    return mediaType_ == MediaType::video && capabilities_.videoMirroring;
}
// Tells what was last set, not whether mirroring is supported.
bool CaptureConnection::isVideoMirrored() const {
    std::lock_guard lock(mutex_);
    return mirrored_;
}
void CaptureConnection::setVideoMirrored(bool mirrored) {
    std::lock_guard lock(mutex_);
    mirrored_ = mirrored;
}

bool CaptureConnection::isVideoStabilizationSupported() const {
    return mediaType_ == MediaType::video && capabilities_.videoStabilization;
}
VideoStabilizationMode CaptureConnection::preferredVideoStabilizationMode() const {
    std::lock_guard lock(mutex_);
    return stabilization_;
}
void CaptureConnection::setPreferredVideoStabilizationMode(VideoStabilizationMode mode) {
    std::lock_guard lock(mutex_);
    stabilization_ = mode;
}

bool CaptureConnection::isCameraIntrinsicMatrixDeliverySupported() const {
    return mediaType_ == MediaType::video && capabilities_.cameraIntrinsicMatrixDelivery;
}
// False until switched on, and independent of the support query: true here does not mean that the
// capability is there.
bool CaptureConnection::isCameraIntrinsicMatrixDeliveryEnabled() const {
    std::lock_guard lock(mutex_);
    return intrinsicDelivery_;
}
void CaptureConnection::setCameraIntrinsicMatrixDeliveryEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    intrinsicDelivery_ = enabled;
}

}  // namespace platform::av
