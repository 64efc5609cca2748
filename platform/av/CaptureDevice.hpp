#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/CameraError.hpp"
#include "platform/av/CaptureDeviceFormat.hpp"
#include "platform/av/CaptureFrameSource.hpp"
#include "platform/av/MediaTime.hpp"
#include "platform/av/MediaType.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::av {

enum class ColorSpace { sRGB, P3_D65, HLG_BT2020 };

// What a connection to this device can do.
struct ConnectionCapabilities {
    bool videoOrientation = true;
    bool videoMirroring = true;
    bool videoStabilization = true;
    bool cameraIntrinsicMatrixDelivery = true;
};

// What a device is: the hardware description a simulated or test device is built from.
struct CaptureDeviceDescription;

// A camera. Devices are found with `defaultDevice`; their settings change only while the device is
// locked for configuration. Thread-safe.
class OVRIX_API CaptureDevice {
public:
    enum class Position { unspecified = 0, back = 1, front = 2 };
    enum class DeviceType { builtInWideAngleCamera, builtInDepthCamera };

    explicit CaptureDevice(CaptureDeviceDescription description);
    ~CaptureDevice();

    // The devices the system has (none until a simulated phone or a test installs some).
    static void setAvailableDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);
    static std::vector<std::shared_ptr<CaptureDevice>> availableDevices();
    // The first device of the type and position that captures `mediaType`, or none.
    static std::shared_ptr<CaptureDevice> defaultDevice(DeviceType deviceType, MediaType mediaType, Position position);

    static AuthorizationStatus authorizationStatus(MediaType mediaType);
    // Answered later on a background thread (see CameraAuthorization).
    static void requestAccess(MediaType mediaType, std::function<void(bool granted)> handler);

    const std::string& uniqueID() const;
    const std::string& localizedName() const;
    DeviceType deviceType() const;
    Position position() const;
    bool hasMediaType(MediaType mediaType) const;
    const ConnectionCapabilities& connectionCapabilities() const;
    std::shared_ptr<CaptureFrameSource> frameSource() const;

    // Throws TypedError<CameraError>::lockFailed when the device refuses.
    void lockForConfiguration();
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;

    const CaptureDeviceFormat& activeFormat() const;

    // Setters throw TypedError<CameraError>::notLockedForConfiguration without the lock, and
    // unsupportedSetting for values the active format does not offer.
    ColorSpace activeColorSpace() const;
    void setActiveColorSpace(ColorSpace colorSpace);
    bool isGeometricDistortionCorrectionSupported() const;
    bool isGeometricDistortionCorrectionEnabled() const;
    void setGeometricDistortionCorrectionEnabled(bool enabled);
    MediaTime activeVideoMinFrameDuration() const;
    void setActiveVideoMinFrameDuration(MediaTime duration);
    MediaTime activeVideoMaxFrameDuration() const;
    void setActiveVideoMaxFrameDuration(MediaTime duration);
    std::optional<CaptureDeviceFormat> activeDepthDataFormat() const;
    // Must be one of the active format's depth formats, or none.
    void setActiveDepthDataFormat(std::optional<CaptureDeviceFormat> format);
    MediaTime activeDepthDataMinFrameDuration() const;
    void setActiveDepthDataMinFrameDuration(MediaTime duration);
    MediaTime activeMaxExposureDuration() const;
    void setActiveMaxExposureDuration(MediaTime duration);
    bool isSubjectAreaChangeMonitoringEnabled() const;
    void setSubjectAreaChangeMonitoringEnabled(bool enabled);

    // Throws TypedError<CameraError>::deviceUnavailable when the description says so.
    void checkInputCanBeMade() const;

private:
    void requireLock() const;

    struct State;
    std::unique_ptr<const CaptureDeviceDescription> description_;
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

struct OVRIX_API CaptureDeviceDescription {
    std::string uniqueID = "camera";
    std::string localizedName = "Camera";
    CaptureDevice::DeviceType deviceType = CaptureDevice::DeviceType::builtInDepthCamera;
    CaptureDevice::Position position = CaptureDevice::Position::front;
    CaptureDeviceFormat activeFormat;
    bool supportsGeometricDistortionCorrection = true;
    ConnectionCapabilities connectionCapabilities;
    bool deliversDepth = true;
    std::optional<std::string> lockFailure;   // message of the error when locking fails
    std::optional<std::string> inputFailure;  // message of the error when no input can be made
    std::shared_ptr<CaptureFrameSource> frameSource;

    // A front depth camera as phones have it: 1280×720 BGRA at 1–30 frames per second, with float32
    // depth formats 160, 320 and 640 pixels wide.
    static CaptureDeviceDescription frontDepthCamera(std::shared_ptr<CaptureFrameSource> source);
};

}  // namespace platform::av
