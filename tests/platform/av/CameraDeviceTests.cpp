/*
 * These tests cover finding a camera device, changing its settings, the failures it can be told to
 * produce, the pixel formats of a video output, and camera permission. The device list, the
 * default pixel formats and the permission state are static and outlive a single test. Whatever a
 * test changes there has to be put back before the next one runs, which is done by a scope guard,
 * a saved copy or a reset.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/CameraError.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/av/CaptureDeviceInput.hpp"
#include "platform/av/CaptureVideoDataOutput.hpp"
#include "platform/dispatch/RunLoop.hpp"

using namespace platform::av;

namespace {

// Registers one front depth camera for the lifetime of the object. The member initializer runs
// before the constructor body, so the device exists when it is listed. The destructor empties the
// list, so a later test starts with no devices.
struct Devices {
    std::shared_ptr<CaptureDevice> front = std::make_shared<CaptureDevice>(CaptureDeviceDescription::frontDepthCamera(nullptr));
    Devices() { CaptureDevice::setAvailableDevices({front}); }
    ~Devices() { CaptureDevice::setAvailableDevices({}); }
};

}  // namespace

TEST(CameraDevice, DiscoveryFindsTheFrontDepthCameraOnly) {
    // Asked before the guard below exists, so this also shows that nothing was left registered by
    // an earlier test.
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDevice::DeviceType::builtInDepthCamera, MediaType::video,
                                           CaptureDevice::Position::front),
              nullptr);
    Devices devices;
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDevice::DeviceType::builtInDepthCamera, MediaType::video,
                                           CaptureDevice::Position::front),
              devices.front);
    // Device type and position must both match: the next two lookups each change just one of them
    // and find nothing.
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDevice::DeviceType::builtInDepthCamera, MediaType::video,
                                           CaptureDevice::Position::back),
              nullptr);
    EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDevice::DeviceType::builtInWideAngleCamera, MediaType::video,
                                           CaptureDevice::Position::front),
              nullptr);
}

TEST(CameraDevice, SettingsChangeOnlyUnderTheLock) {
    Devices devices;
    auto& device = *devices.front;
    // No lock is held yet, so the setter must throw; the same call succeeds right after
    // lockForConfiguration.
    EXPECT_THROW(device.setActiveColorSpace(ColorSpace::sRGB), platform::TypedError<CameraError>);
    device.lockForConfiguration();
    device.setActiveColorSpace(ColorSpace::sRGB);
    device.setGeometricDistortionCorrectionEnabled(true);
    device.setActiveVideoMinFrameDuration({1, 30});
    device.setActiveMaxExposureDuration({1, 60});
    device.setSubjectAreaChangeMonitoringEnabled(false);
    const auto& formats = device.activeFormat().supportedDepthDataFormats;
    ASSERT_EQ(formats.size(), 6u);
    device.setActiveDepthDataFormat(formats[3]);
    device.setActiveDepthDataFormat(std::nullopt);
    // A copy with a width of 999 equals none of the device's supported formats, so it is refused
    // even while the lock is held. The depth format was cleared just before, and the check after
    // unlocking shows that the refused one was not stored.
    auto foreign = formats[3];
    foreign.width = 999;
    EXPECT_THROW(device.setActiveDepthDataFormat(foreign), platform::TypedError<CameraError>);
    device.unlockForConfiguration();

    EXPECT_EQ(device.activeColorSpace(), ColorSpace::sRGB);
    EXPECT_TRUE(device.isGeometricDistortionCorrectionEnabled());
    EXPECT_EQ(device.activeMaxExposureDuration(), (MediaTime{1, 60}));
    EXPECT_FALSE(device.isSubjectAreaChangeMonitoringEnabled());
    EXPECT_FALSE(device.activeDepthDataFormat().has_value());
    EXPECT_FALSE(device.isLockedForConfiguration());

    const auto& ranges = device.activeFormat().videoSupportedFrameRateRanges;
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].maxFrameRate, 30);
    EXPECT_EQ(ranges[0].minFrameDuration, (MediaTime{1, 30}));
}

TEST(CameraDevice, LockAndInputCanFailWithTheDevicesMessage) {
    auto description = CaptureDeviceDescription::frontDepthCamera(nullptr);
    description.lockFailure = "in use by another application";
    description.inputFailure = "camera unavailable";
    const auto device = std::make_shared<CaptureDevice>(description);
    try {
        device->lockForConfiguration();
        // Reached only if locking did not throw; FAIL then returns from the test at once.
        FAIL();
    } catch (const platform::TypedError<CameraError>& error) {
        EXPECT_EQ(error.code(), CameraError::lockFailed);
        // Looks for the device's text as a part of the message, so wording around it may change
        // freely.
        EXPECT_NE(std::string(error.what()).find("in use by another application"), std::string::npos);
    }
    EXPECT_THROW((void)CaptureDeviceInput::make(device), platform::TypedError<CameraError>);
}

TEST(CameraDevice, VideoOutputOffersBGRAUnlessATestTakesItAway) {
    EXPECT_NE(std::find(CaptureVideoDataOutput().availableVideoPixelFormatTypes().begin(),
                        CaptureVideoDataOutput().availableVideoPixelFormatTypes().end(), pixelFormatType32BGRA),
              CaptureVideoDataOutput().availableVideoPixelFormatTypes().end());
    // The default list is shared by outputs created later, so it is saved here and restored at the
    // end. The checks between are EXPECTs, which do not return early and so cannot skip the
    // restore.
    const auto saved = CaptureVideoDataOutput::defaultAvailablePixelFormatTypes();
    CaptureVideoDataOutput::setDefaultAvailablePixelFormatTypes({pixelFormatType420YpCbCr8BiPlanarFullRange});
    EXPECT_EQ(CaptureVideoDataOutput().availableVideoPixelFormatTypes().size(), 1u);
    CaptureVideoDataOutput::setDefaultAvailablePixelFormatTypes(saved);
}

TEST(CameraPermission, RequestsAreAnsweredOffTheCallersThread) {
    // One permission request: the status before it, the answer the user would give, and what must
    // follow. The answer counts only when the status is notDetermined. With denied and an answer
    // of true, access is still refused, the status stays denied and there are 0 prompts.
    struct Case {
        AuthorizationStatus before;
        bool answer;
        bool expectedGranted;
        AuthorizationStatus after;
        int prompts;
    };
    const Case cases[] = {
        {AuthorizationStatus::notDetermined, true, true, AuthorizationStatus::authorized, 1},
        {AuthorizationStatus::notDetermined, false, false, AuthorizationStatus::denied, 1},
        {AuthorizationStatus::denied, true, false, AuthorizationStatus::denied, 0},
        {AuthorizationStatus::restricted, true, false, AuthorizationStatus::restricted, 0},
        {AuthorizationStatus::authorized, false, true, AuthorizationStatus::authorized, 0},
    };
    for (const auto& c : cases) {
        // Clears the prompt count left by the case before, so each case can expect exactly 0 or 1.
        CameraAuthorization::reset();
        CameraAuthorization::setStatus(c.before);
        CameraAuthorization::setAnswerToRequest(c.answer);
        EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), c.before);
        std::promise<std::pair<bool, std::thread::id>> answered;
        CaptureDevice::requestAccess(MediaType::video, [&answered](bool granted) {
            answered.set_value({granted, std::this_thread::get_id()});
        });
        // Blocks until the handler has run; a handler that is never called would hang the test
        // here. The thread id was taken inside the handler, so it can be compared with this
        // thread's.
        const auto [granted, thread] = answered.get_future().get();
        EXPECT_EQ(granted, c.expectedGranted);
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(CameraAuthorization::status(), c.after);
        EXPECT_EQ(CameraAuthorization::promptCount(), c.prompts);
    }
    // The value 7 is none of the statuses used above; a status like that must not allow capture.
    CameraAuthorization::setStatus(static_cast<AuthorizationStatus>(7));
    EXPECT_FALSE(CameraAuthorization::allowsCapture());
    CameraAuthorization::reset();
    EXPECT_TRUE(CameraAuthorization::allowsCapture());
}
