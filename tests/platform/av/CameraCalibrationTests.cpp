/*
 * These tests pin down the byte layout of a camera intrinsic matrix when it travels as a sample
 * buffer attachment, and how such attachments are looked up. The first builds a matrix, reads its
 * bytes back as floats and parses them again. The second puts attachments on a buffer and turns
 * its pixels into an image.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/av/IntrinsicMatrix.hpp"
#include "platform/av/PixelBuffer.hpp"
#include "platform/av/SampleBuffer.hpp"

using namespace platform::av;

namespace {

// Copies four bytes out, so the offset need not be aligned. Nothing checks the range: offset + 4
// must not exceed the size, which is why the caller asserts 48 bytes first.
float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    float value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

}  // namespace

TEST(CameraCalibration, IntrinsicAttachmentIsFortyEightBytesColumnByColumnWithPadding) {
    const auto bytes = IntrinsicMatrix::pinhole(1000, 1002, 360, 640).attachmentBytes();
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(floatAt(bytes, 0), 1000);  // fx
    // Each column takes 16 bytes, three floats and one of padding, so column c, row r sits at 16c
    // + 4r. For fy, column 1, row 1, that is 16 + 4 = 20.
    EXPECT_EQ(floatAt(bytes, 20), 1002);  // fy
    EXPECT_EQ(floatAt(bytes, 32), 360);  // px
    EXPECT_EQ(floatAt(bytes, 36), 640);  // py
    EXPECT_EQ(floatAt(bytes, 40), 1);
    for (const std::size_t zero : {4u, 8u, 16u, 24u}) EXPECT_EQ(floatAt(bytes, zero), 0) << zero;
    for (const std::size_t padding : {12u, 28u, 44u}) EXPECT_EQ(floatAt(bytes, padding), 0) << padding;

    const auto back = IntrinsicMatrix::fromAttachmentBytes(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fx(), 1000);
    EXPECT_EQ(back->fy(), 1002);
    EXPECT_EQ(back->px(), 360);
    EXPECT_EQ(back->py(), 640);
    // One byte short of the full 48 must give an empty result, not a partly filled matrix.
    EXPECT_FALSE(IntrinsicMatrix::fromAttachmentBytes(std::span(bytes).first(47)).has_value());
}

TEST(CameraCalibration, SampleBufferAttachmentsAndImageConversion) {
    const auto pixels = platform::Bitmap::filled(2, 2, platform::Color::black());
    platform::ExifDictionary exif{{platform::ExifKey::exposureTime, 1.0 / 60},
                                  {platform::ExifKey::isoSpeedRatings, std::vector<double>{100}}};
    const SampleBuffer buffer({1, 30}, PixelBuffer(pixels),
                              {{std::string(imagePropertyExifDictionary), exif},
                               {std::string(sampleBufferAttachmentKeyCameraIntrinsicMatrix),
                                IntrinsicMatrix::pinhole(1, 2, 3, 4).attachmentBytes()}});
    const auto* attached = buffer.attachment(imagePropertyExifDictionary);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(std::get<platform::ExifDictionary>(*attached), exif);
    EXPECT_NE(std::get_if<std::vector<std::uint8_t>>(buffer.attachment(sampleBufferAttachmentKeyCameraIntrinsicMatrix)),
              nullptr);
    EXPECT_EQ(buffer.attachment("other"), nullptr);

    const auto image = createImageFromPixelBuffer(*buffer.imageBuffer());
    ASSERT_TRUE(image.has_value());
    // The image must refer to the bitmap's own pixels, so conversion makes no copy.
    EXPECT_TRUE(image->sharesPixelsWith(pixels));
    EXPECT_FALSE(createImageFromPixelBuffer(PixelBuffer(pixels, false)).has_value());
}
