#pragma once

#include <array>
#include <optional>

namespace ovrix {

// The camera permission as the camera session last read it.
enum class CameraPermissionStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
};

inline constexpr std::array<CameraPermissionStatus, 4> allCameraPermissionStatuses{
    CameraPermissionStatus::notDetermined, CameraPermissionStatus::restricted, CameraPermissionStatus::denied,
    CameraPermissionStatus::authorized};

constexpr int rawValue(CameraPermissionStatus status) { return static_cast<int>(status); }

// No value for a number other than 0 to 3.
constexpr std::optional<CameraPermissionStatus> cameraPermissionStatusFromRawValue(int value) {
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<CameraPermissionStatus>(value);
}

}  // namespace ovrix
