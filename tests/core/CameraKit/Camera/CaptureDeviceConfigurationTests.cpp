/*
 * Sets up capture devices built from descriptions and checks the resulting frame rates, depth
 * formats, inputs and video outputs. The first two tests call the configuring functions directly
 * on a locked device, while the input tests leave finding and locking the device to
 * createCameraInput. The device list and the default pixel formats are static state, so the
 * fixture resets both after each test. Refusals are checked through the text printed to standard
 * output.
 */
#include <gtest/gtest.h>

#include "core/CameraKit/Camera/Extensions/CaptureDeviceConfiguration.hpp"
#include "core/CameraKit/Camera/Extensions/CaptureVideoDataOutputPixelFormat.hpp"
#include "platform/av/MediaType.hpp"

namespace ovrix {
namespace {

using platform::av::CaptureDevice;
using platform::av::CaptureDeviceDescription;
using platform::av::CaptureDeviceFormat;
using platform::av::FrameRateRange;
using platform::av::MediaTime;

// A frame duration is the inverse of a rate, so the highest rate gives the shortest frame:
// range(2, 60) carries 1/60 and then 1/2.
FrameRateRange range(int minRate, int maxRate) {
    return {static_cast<double>(minRate), static_cast<double>(maxRate), MediaTime{1, maxRate}, MediaTime{1, minRate}};
}

CaptureDeviceFormat depthFormat(std::uint32_t type, int width) { return {type, width, width * 9 / 16, {range(1, 30)}, {}}; }

// The configuring functions are called on this device without createCameraInput, so the lock has
// to be taken here before they change anything.
std::shared_ptr<CaptureDevice> lockedDevice(CaptureDeviceDescription description) {
    auto device = std::make_shared<CaptureDevice>(std::move(description));
    device->lockForConfiguration();
    return device;
}

class CaptureDeviceConfiguration : public ::testing::Test {
protected:
    void TearDown() override {
        CaptureDevice::setAvailableDevices({});
        platform::av::CaptureVideoDataOutput::setDefaultAvailablePixelFormatTypes(defaultFormats);
    }
    // Read while the fixture is constructed, before a test body can replace the defaults, so
    // TearDown has the starting list to restore.
    const std::vector<std::uint32_t> defaultFormats =
        platform::av::CaptureVideoDataOutput::defaultAvailablePixelFormatTypes();
};

TEST_F(CaptureDeviceConfiguration, FrameRateWithinTheFastestRange) {
    const MediaTime untouched{};
    // The range with the highest top rate is used, wherever it stands in the list. In the second
    // row that is 2 to 60: 30 fits inside it, so the shortest frame becomes 1/30 and the longest
    // is that range's own 1/2.
    const struct {
        std::vector<FrameRateRange> ranges;
        double rate;
        MediaTime minDuration;
        MediaTime maxDuration;
    } cases[] = {
        {{range(1, 30)}, 30, {1, 30}, {1, 1}},
        {{range(1, 24), range(2, 60), range(1, 30)}, 30, {1, 30}, {1, 2}},
        {{range(1, 24)}, 30, {1, 24}, {1, 1}},  // tops out below: the range's own shortest frame
        {{range(40, 60)}, 30, untouched, untouched},  // starts above: nothing changes
        {{}, 30, untouched, untouched},
        {{range(1, 30)}, 29.9, {1, 29}, {1, 1}},  // the whole part of the rate
        {{range(0, 30)}, 0.5, untouched, untouched},  // no valid duration below one frame a second
    };
    for (const auto& c : cases) {
        CaptureDeviceDescription description;
        description.activeFormat.videoSupportedFrameRateRanges = c.ranges;
        auto device = lockedDevice(description);
        // Read before the call, so that rows marked untouched are compared with what the device
        // had and not with a fixed value.
        const auto before = device->activeVideoMinFrameDuration();
        configureFrameRate(*device, c.rate);
        const auto expectMin = c.minDuration == untouched ? before : c.minDuration;
        EXPECT_EQ(device->activeVideoMinFrameDuration(), expectMin) << c.rate;
        if (!(c.maxDuration == untouched)) {
            EXPECT_EQ(device->activeVideoMaxFrameDuration(), c.maxDuration) << c.rate;
        }
    }
}

TEST_F(CaptureDeviceConfiguration, DepthFormatIsTheWidestFloatFormatUpTo320) {
    using platform::av::pixelFormatTypeDepthFloat16;
    using platform::av::pixelFormatTypeDepthFloat32;
    // A format needs 32-bit floats and a width of at most 320. In the second row the 320 wide
    // format has 16-bit floats, so the 160 wide one is taken; in the third row neither format
    // qualifies.
    const struct {
        std::vector<CaptureDeviceFormat> formats;
        std::optional<int> chosenWidth;
    } cases[] = {
        {{depthFormat(pixelFormatTypeDepthFloat32, 160), depthFormat(pixelFormatTypeDepthFloat32, 320),
          depthFormat(pixelFormatTypeDepthFloat32, 640)},
         320},
        {{depthFormat(pixelFormatTypeDepthFloat16, 320), depthFormat(pixelFormatTypeDepthFloat32, 160)}, 160},
        {{depthFormat(pixelFormatTypeDepthFloat16, 320), depthFormat(pixelFormatTypeDepthFloat32, 640)}, std::nullopt},
    };
    for (const auto& c : cases) {
        CaptureDeviceDescription description;
        description.activeFormat.supportedDepthDataFormats = c.formats;
        auto device = lockedDevice(description);
        // One format is active from the start, so an empty result in the last row shows that the
        // old choice was cleared.
        device->setActiveDepthDataFormat(c.formats.front());
        configureDepthFrameRate(*device, 30);
        const auto chosen = device->activeDepthDataFormat();
        EXPECT_EQ(chosen ? std::optional<int>(chosen->width) : std::nullopt, c.chosenWidth);
        if (chosen) {
            EXPECT_EQ(chosen->mediaSubType, pixelFormatTypeDepthFloat32);
        }
        // Expected in every row, even where no depth format qualifies: at 30 frames a second the
        // exposure limit of 1/60 is half a frame.
        EXPECT_EQ(device->activeDepthDataMinFrameDuration(), (MediaTime{1, 30}));
        EXPECT_EQ(device->activeMaxExposureDuration(), (MediaTime{1, 60}));
        EXPECT_FALSE(device->isSubjectAreaChangeMonitoringEnabled());
    }
}

TEST_F(CaptureDeviceConfiguration, CameraInputOfTheFrontDepthCamera) {
    auto front = std::make_shared<CaptureDevice>(CaptureDeviceDescription::frontDepthCamera(nullptr));
    CaptureDevice::setAvailableDevices({front});
    EXPECT_FALSE(createCameraInput(CaptureDevice::Position::back, 30));

    const auto input = createCameraInput(CaptureDevice::Position::front, 30);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->device(), front);
    EXPECT_FALSE(front->isLockedForConfiguration());
    EXPECT_EQ(front->activeColorSpace(), platform::av::ColorSpace::sRGB);
    EXPECT_TRUE(front->isGeometricDistortionCorrectionEnabled());
    EXPECT_EQ(front->activeVideoMinFrameDuration(), (MediaTime{1, 30}));
    ASSERT_TRUE(front->activeDepthDataFormat());
    EXPECT_EQ(front->activeDepthDataFormat()->width, 320);
    EXPECT_EQ(front->activeDepthDataFormat()->mediaSubType, platform::av::pixelFormatTypeDepthFloat32);
}

// A refused lock costs only the configuration and still yields an input, whereas a refused input
// yields none. Both messages must begin with their fixed text, hence rfind at position 0.
TEST_F(CaptureDeviceConfiguration, LockAndInputFailuresArePrinted) {
    auto description = CaptureDeviceDescription::frontDepthCamera(nullptr);
    description.lockFailure = "in use";
    auto refusing = std::make_shared<CaptureDevice>(description);
    CaptureDevice::setAvailableDevices({refusing});
    const auto depthBefore = refusing->activeDepthDataFormat();
    const auto durationBefore = refusing->activeMaxExposureDuration();
    ::testing::internal::CaptureStdout();
    const auto input = createCameraInput(CaptureDevice::Position::front, 30);
    const auto printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("`AVCaptureDevice` wasn't unable to lock: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("in use"), std::string::npos) << printed;
    ASSERT_TRUE(input) << "the camera still works with its own settings";
    EXPECT_EQ(refusing->activeDepthDataFormat(), depthBefore);
    EXPECT_EQ(refusing->activeMaxExposureDuration(), durationBefore);

    // Starting from a new description drops the lock failure, so only the input failure is at work
    // from here on.
    description = CaptureDeviceDescription::frontDepthCamera(nullptr);
    description.inputFailure = "busy";
    CaptureDevice::setAvailableDevices({std::make_shared<CaptureDevice>(description)});
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(createCameraInput(CaptureDevice::Position::front, 30));
    const auto failure = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(failure.rfind("Unable to create an input from the camera: ", 0), 0u) << failure;
}

TEST_F(CaptureDeviceConfiguration, VideoOutputForAPixelFormat) {
    const auto output = withPixelFormatType(platform::av::pixelFormatType32BGRA);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->videoSettings().pixelFormatType, platform::av::pixelFormatType32BGRA);

    platform::av::CaptureVideoDataOutput::setDefaultAvailablePixelFormatTypes({0x34323076, 0x34323066});
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(withPixelFormatType(platform::av::pixelFormatType32BGRA));
    // The requested type appears in decimal, the available ones in hexadecimal, in list order and
    // with their index.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "`AVCaptureVideoDataOutput` doesn't support pixel format type: 1111970369\n"
              "Please use one of these instead:\n"
              " availableVideoPixelFormatTypes[0] (0x34323076)\n"
              " availableVideoPixelFormatTypes[1] (0x34323066)\n");
}

}  // namespace
}  // namespace ovrix
