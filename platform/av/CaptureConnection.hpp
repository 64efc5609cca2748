/*
 * Declares the object that ties a device input to a capture output and carries the settings for
 * that path. Its ends, media type and capabilities are fixed at construction, while the settings
 * change under a mutex. Features that depend on the capabilities come with a support query, a
 * getter and a setter, and the query does not restrict the setter.
 */
#pragma once

#include <memory>
#include <mutex>

#include "platform/av/CaptureDevice.hpp"
#include "platform/av/MediaType.hpp"
#include "platform/av/VideoOrientation.hpp"

namespace platform::av {

// Forward declarations are enough here, since the class holds only weak pointers to both types.
class CaptureDeviceInput;
class CaptureOutput;

// The link a session makes between its input and one output, carrying one media type. Settings a
// connection does not support are ignored by the capture. Thread-safe.
class CaptureConnection {
public:
    CaptureConnection(std::weak_ptr<CaptureDeviceInput> input, std::weak_ptr<CaptureOutput> output,
                      MediaType mediaType, ConnectionCapabilities capabilities);

    MediaType mediaType() const { return mediaType_; }
    // Null once the input is gone; otherwise the result keeps it alive while the caller holds it.
    std::shared_ptr<CaptureDeviceInput> input() const { return input_.lock(); }
    std::shared_ptr<CaptureOutput> output() const { return output_.lock(); }

    bool isEnabled() const;
    void setEnabled(bool enabled);

    bool isVideoOrientationSupported() const;
    VideoOrientation videoOrientation() const;
    void setVideoOrientation(VideoOrientation orientation);

    bool isVideoMirroringSupported() const;
    bool isVideoMirrored() const;
    void setVideoMirrored(bool mirrored);

    bool isVideoStabilizationSupported() const;
    VideoStabilizationMode preferredVideoStabilizationMode() const;
    void setPreferredVideoStabilizationMode(VideoStabilizationMode mode);

    bool isCameraIntrinsicMatrixDeliverySupported() const;
    bool isCameraIntrinsicMatrixDeliveryEnabled() const;
    void setCameraIntrinsicMatrixDeliveryEnabled(bool enabled);

private:
    // Weak, so a connection does not keep its input or output alive.
    const std::weak_ptr<CaptureDeviceInput> input_;
    const std::weak_ptr<CaptureOutput> output_;
    const MediaType mediaType_;
    const ConnectionCapabilities capabilities_;
    // Mutable so that the const getters can lock it; guards the five fields below.
    mutable std::mutex mutex_;
    bool enabled_ = true;
    VideoOrientation orientation_ = VideoOrientation::landscapeRight;
    bool mirrored_ = false;
    VideoStabilizationMode stabilization_ = VideoStabilizationMode::off;
    bool intrinsicDelivery_ = false;
};

}  // namespace platform::av
