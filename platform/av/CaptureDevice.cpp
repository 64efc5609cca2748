/*
 * Models a capture device as a fixed description plus settings that can change. The description is
 * set at construction and read without a lock; the settings live in State and are accessed under
 * the device's mutex. To change one, call lockForConfiguration(), then the setters, then
 * unlockForConfiguration(); a setter called without that lock raises an error and changes nothing.
 * Separately, a process-wide registry under its own mutex holds the available devices, which
 * defaultDevice() searches.
 */
#include "platform/av/CaptureDevice.hpp"

#include <algorithm>

#include "platform/av/CameraError.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace platform::av {

// The changeable half of a device. These initial values are what a new device reports, except that
// the constructor can fill in the video durations and the depth format from the description.
struct CaptureDevice::State {
    // A count, not a flag, so configuration locks can nest.
    int locks = 0;
    ColorSpace colorSpace = ColorSpace::P3_D65;
    bool distortionCorrection = false;
    MediaTime videoMinFrameDuration;
    MediaTime videoMaxFrameDuration;
    std::optional<CaptureDeviceFormat> depthFormat;
    MediaTime depthMinFrameDuration{1, 30};
    MediaTime maxExposureDuration{1, 3};
    bool subjectAreaMonitoring = true;
};

namespace {

std::mutex registryMutex;
std::vector<std::shared_ptr<CaptureDevice>>& registry() {
    static std::vector<std::shared_ptr<CaptureDevice>> devices;
    return devices;
}

// Frame duration is the inverse of rate, so the highest rate gives the shortest duration:
// rangeFor(1, 30) yields 1/30 and then 1/1. The casts cut rates to whole numbers, so pass whole
// rates of at least 1.
FrameRateRange rangeFor(double minRate, double maxRate) {
    return {minRate, maxRate, MediaTime{1, static_cast<std::int32_t>(maxRate)},
            MediaTime{1, static_cast<std::int32_t>(minRate)}};
}

}  // namespace

CaptureDeviceDescription CaptureDeviceDescription::frontDepthCamera(std::shared_ptr<CaptureFrameSource> source) {
    CaptureDeviceDescription d;
    d.uniqueID = "front-depth-camera";
    d.localizedName = "Front Depth Camera";
    d.deviceType = CaptureDevice::DeviceType::builtInDepthCamera;
    d.position = CaptureDevice::Position::front;
    d.activeFormat.mediaSubType = pixelFormatType420YpCbCr8BiPlanarFullRange;
    d.activeFormat.width = 1280;
    d.activeFormat.height = 720;
    d.activeFormat.videoSupportedFrameRateRanges = {rangeFor(1, 30)};
    // Each size has the 16:9 shape of the 1280 by 720 video. The order matters: sizes grow and the
    // 32-bit format follows the 16-bit one, so the last entry is 640 by 360 in 32-bit floats,
    // which the constructor picks.
    for (const auto& [w, h] : {std::pair{160, 90}, std::pair{320, 180}, std::pair{640, 360}}) {
        d.activeFormat.supportedDepthDataFormats.push_back(
            CaptureDeviceFormat{pixelFormatTypeDepthFloat16, w, h, {rangeFor(1, 30)}, {}});
        d.activeFormat.supportedDepthDataFormats.push_back(
            CaptureDeviceFormat{pixelFormatTypeDepthFloat32, w, h, {rangeFor(1, 30)}, {}});
    }
    d.frameSource = std::move(source);
    return d;
}

CaptureDevice::CaptureDevice(CaptureDeviceDescription description)
    : description_(std::make_unique<const CaptureDeviceDescription>(std::move(description))),
      state_(std::make_unique<State>()) {
    const auto& ranges = description_->activeFormat.videoSupportedFrameRateRanges;
    if (!ranges.empty()) {
        state_->videoMinFrameDuration = ranges.front().minFrameDuration;
        state_->videoMaxFrameDuration = ranges.front().minFrameDuration;
    }
    const auto& depth = description_->activeFormat.supportedDepthDataFormats;
    // The last offered format becomes the initial one; a device that delivers no depth, or offers
    // no format, starts with none.
    if (description_->deliversDepth && !depth.empty()) state_->depthFormat = depth.back();
}

// Defined here, after State, because destroying state_ needs the complete type.
CaptureDevice::~CaptureDevice() = default;

void CaptureDevice::setAvailableDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
    std::lock_guard lock(registryMutex);
    registry() = std::move(devices);
}

// Returns a copy, so callers can walk the list while another thread replaces it, and the devices
// in it stay alive meanwhile.
std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::availableDevices() {
    std::lock_guard lock(registryMutex);
    return registry();
}

// Type, position and media type must all match, and the first match in registry order wins; null
// when there is none. Registry entries must not be null, as they are dereferenced here.
std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(DeviceType deviceType, MediaType mediaType,
                                                            Position position) {
    for (const auto& device : availableDevices()) {
        if (device->deviceType() == deviceType && device->position() == position && device->hasMediaType(mediaType)) {
            return device;
        }
    }
    return nullptr;
}

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType mediaType) {
    // Audio does not depend on the camera permission and is reported as authorized.
    if (mediaType == MediaType::audio) return AuthorizationStatus::authorized;
    return CameraAuthorization::status();
}

void CaptureDevice::requestAccess(MediaType mediaType, std::function<void(bool granted)> handler) {
    if (mediaType == MediaType::audio) {
        // Nothing to ask; answered like any request, off the caller's thread.
        platform::DispatchQueue::global().async([handler = std::move(handler)] {
            if (handler) handler(true);
        });
        return;
    }
    CameraAuthorization::requestAccess(std::move(handler));
}

const std::string& CaptureDevice::uniqueID() const { return description_->uniqueID; }
const std::string& CaptureDevice::localizedName() const { return description_->localizedName; }
CaptureDevice::DeviceType CaptureDevice::deviceType() const { return description_->deviceType; }
CaptureDevice::Position CaptureDevice::position() const { return description_->position; }
// False for audio on any device, so defaultDevice() finds nothing when asked for audio.
bool CaptureDevice::hasMediaType(MediaType mediaType) const {
    return mediaType == MediaType::video || (mediaType == MediaType::depthData && description_->deliversDepth);
}
const ConnectionCapabilities& CaptureDevice::connectionCapabilities() const {
    return description_->connectionCapabilities;
}
std::shared_ptr<CaptureFrameSource> CaptureDevice::frameSource() const { return description_->frameSource; }

void CaptureDevice::lockForConfiguration() {
    // A configured failure refuses every attempt before the count changes, so a failed call needs
    // no matching unlock.
    if (description_->lockFailure) {
        throw platform::TypedError<CameraError>(CameraError::lockFailed, *description_->lockFailure);
    }
    std::lock_guard lock(mutex_);
    ++state_->locks;
}

void CaptureDevice::unlockForConfiguration() {
    std::lock_guard lock(mutex_);
    // An unlock without a matching lock is ignored; a count of -1 would make the next lock read as
    // unlocked. After two locks, one unlock leaves the device locked.
    if (state_->locks > 0) --state_->locks;
}

bool CaptureDevice::isLockedForConfiguration() const {
    std::lock_guard lock(mutex_);
    return state_->locks > 0;
}

// The caller must already hold mutex_, so that this check and the write after it are one step. It
// looks only at the count, not at which thread took the configuration lock.
void CaptureDevice::requireLock() const {
    if (state_->locks == 0) platform::raise(CameraError::notLockedForConfiguration);
}

const CaptureDeviceFormat& CaptureDevice::activeFormat() const { return description_->activeFormat; }

ColorSpace CaptureDevice::activeColorSpace() const {
    std::lock_guard lock(mutex_);
    return state_->colorSpace;
}
void CaptureDevice::setActiveColorSpace(ColorSpace colorSpace) {
    std::lock_guard lock(mutex_);
    requireLock();
    state_->colorSpace = colorSpace;
}

bool CaptureDevice::isGeometricDistortionCorrectionSupported() const {
    return description_->supportsGeometricDistortionCorrection;
}
bool CaptureDevice::isGeometricDistortionCorrectionEnabled() const {
    std::lock_guard lock(mutex_);
    return state_->distortionCorrection;
}
void CaptureDevice::setGeometricDistortionCorrectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    requireLock();
    // Only switching on needs support; switching off is accepted on any device that is locked for
    // configuration.
    if (enabled && !description_->supportsGeometricDistortionCorrection) {
        platform::raise(CameraError::unsupportedSetting, "geometric distortion correction");
    }
    state_->distortionCorrection = enabled;
}

MediaTime CaptureDevice::activeVideoMinFrameDuration() const {
    std::lock_guard lock(mutex_);
    return state_->videoMinFrameDuration;
}
void CaptureDevice::setActiveVideoMinFrameDuration(MediaTime duration) {
    std::lock_guard lock(mutex_);
    requireLock();
    state_->videoMinFrameDuration = duration;
}
MediaTime CaptureDevice::activeVideoMaxFrameDuration() const {
    std::lock_guard lock(mutex_);
    return state_->videoMaxFrameDuration;
}
void CaptureDevice::setActiveVideoMaxFrameDuration(MediaTime duration) {
    std::lock_guard lock(mutex_);
    requireLock();
    state_->videoMaxFrameDuration = duration;
}

std::optional<CaptureDeviceFormat> CaptureDevice::activeDepthDataFormat() const {
    std::lock_guard lock(mutex_);
    return state_->depthFormat;
}
void CaptureDevice::setActiveDepthDataFormat(std::optional<CaptureDeviceFormat> format) {
    std::lock_guard lock(mutex_);
    requireLock();
    // No format is a valid choice and clears the setting. A given one must equal an offered entry,
    // so callers should pick it from the active format's list: with the front camera, a 1280 by
    // 720 depth format is refused.
    if (format) {
        const auto& offered = description_->activeFormat.supportedDepthDataFormats;
        if (std::find(offered.begin(), offered.end(), *format) == offered.end()) {
            platform::raise(CameraError::unsupportedSetting, "depth data format");
        }
    }
    state_->depthFormat = std::move(format);
}

MediaTime CaptureDevice::activeDepthDataMinFrameDuration() const {
    std::lock_guard lock(mutex_);
    return state_->depthMinFrameDuration;
}
void CaptureDevice::setActiveDepthDataMinFrameDuration(MediaTime duration) {
    std::lock_guard lock(mutex_);
    requireLock();
    state_->depthMinFrameDuration = duration;
}

MediaTime CaptureDevice::activeMaxExposureDuration() const {
    std::lock_guard lock(mutex_);
    return state_->maxExposureDuration;
}
void CaptureDevice::setActiveMaxExposureDuration(MediaTime duration) {
    std::lock_guard lock(mutex_);
    requireLock();
    state_->maxExposureDuration = duration;
}

bool CaptureDevice::isSubjectAreaChangeMonitoringEnabled() const {
    std::lock_guard lock(mutex_);
    return state_->subjectAreaMonitoring;
}
void CaptureDevice::setSubjectAreaChangeMonitoringEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    requireLock();
    state_->subjectAreaMonitoring = enabled;
}

// Returns quietly unless the description carries an input failure, whose text is passed on in the
// error. The description never changes, so no lock is needed.
void CaptureDevice::checkInputCanBeMade() const {
    if (description_->inputFailure) {
        throw platform::TypedError<CameraError>(CameraError::deviceUnavailable, *description_->inputFailure);
    }
}

}  // namespace platform::av
