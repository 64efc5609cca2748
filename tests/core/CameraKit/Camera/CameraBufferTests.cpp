/*
 * Checks what a CameraBuffer derives from one captured frame: a camera description and the EXIF
 * dictionary. Each test changes parts of a FrameParts, builds the buffer through the shared
 * helpers and reads cameraInfo() or exifData(). A description needs a complete intrinsic matrix
 * attachment, while a missing lookup table only shortens it.
 */
#include <gtest/gtest.h>

#include "CameraFrames.hpp"
#include "core/Extensions/Device.hpp"

namespace ovrix {
namespace {

using testing::FrameParts;

TEST(CameraBuffer, DescribesTheCameraFromTheIntrinsicMatrix) {
    FrameParts parts;
    parts.picture = testing::halvesPicture(720, 1280);
    const auto info = testing::cameraBuffer(parts).cameraInfo();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->cameras.size(), 1u);
    const auto& camera = info->cameras[0];
    EXPECT_EQ(camera.intrinsics, CameraIntrinsics(1000, 1002, 360, 640));
    EXPECT_EQ(camera.size.height, 1280);
    EXPECT_EQ(camera.size.width, 720);
    EXPECT_EQ(camera.serialNumber, Device::modelIdentifier());
    ASSERT_TRUE(camera.calibrationData);
    EXPECT_EQ(camera.calibrationData->distortionType, "iphone_lookup");
    // (2000, 1500) of a 4000 × 3000 sensor lands in the middle of the portrait frame.
    EXPECT_EQ(camera.calibrationData->distortionData.lensDistortionCenter.x, 360);
    // Half of each sensor side maps to half of each frame side: 360 of 720 and 640 of 1280.
    EXPECT_EQ(camera.calibrationData->distortionData.lensDistortionCenter.y, 640);
    // The default table is eight zero bytes, read as two four-byte floats.
    EXPECT_EQ(camera.calibrationData->distortionData.lensDistortionLookupTable, (std::vector<float>{0, 0}));
}

TEST(CameraBuffer, WithoutAWholeIntrinsicMatrixThereIsNoDescription) {
    // Absent, cut short and empty bytes must all give no description, not one filled with zeros.
    const std::optional<std::vector<std::uint8_t>> matrices[] = {
        std::nullopt,
        std::vector<std::uint8_t>(47, 0),
        std::vector<std::uint8_t>{},
    };
    for (const auto& attachment : matrices) {
        FrameParts parts;
        parts.intrinsicAttachment = attachment;
        EXPECT_FALSE(testing::cameraBuffer(parts).cameraInfo());
    }
    // An attachment of the wrong kind under the key counts as none.
    FrameParts parts;
    // Built by hand, because FrameParts can hold only bytes for the matrix, not another attachment
    // type.
    std::map<std::string, platform::av::SampleBufferAttachment, std::less<>> attachments;
    attachments.emplace(std::string(platform::av::sampleBufferAttachmentKeyCameraIntrinsicMatrix),
                        testing::sampleExif());
    auto buffer = std::make_shared<const platform::av::SampleBuffer>(
        platform::av::MediaTime{1, 30}, platform::av::PixelBuffer(parts.picture), std::move(attachments));
    EXPECT_FALSE(CameraBuffer(buffer, parts.picture, testing::calibration(parts)).cameraInfo());
}

TEST(CameraBuffer, CalibrationWithoutLookupTableKeepsTheCentre) {
    FrameParts parts;
    parts.lookupTable = std::nullopt;
    const auto info = testing::cameraBuffer(parts).cameraInfo();
    ASSERT_TRUE(info);
    // The key has to be left out of the encoded text altogether; an empty table would still fail
    // here.
    const auto text = info->encoded();
    EXPECT_EQ(text.find("lookup_table"), std::string::npos);
    EXPECT_NE(text.find("distortion_center"), std::string::npos);
}

TEST(CameraBuffer, ExifIsTheAttachmentUnchanged) {
    EXPECT_EQ(testing::cameraBuffer().exifData(), testing::sampleExif());
    FrameParts parts;
    parts.exif = std::nullopt;
    EXPECT_EQ(testing::cameraBuffer(parts).exifData(), std::nullopt);
}

}  // namespace
}  // namespace ovrix
