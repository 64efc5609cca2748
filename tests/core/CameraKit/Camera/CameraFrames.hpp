/*
 * Builds synthetic camera frames for tests, without a capture session. FrameParts holds the
 * ingredients, and its defaults make a complete frame; a test clears or replaces one field and
 * passes the whole to cameraBuffer. From there sampleBuffer packs picture and attachments,
 * calibration fills the lens data, and both go into one CameraBuffer, so they describe the same
 * frame.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/CameraKit/Camera/CameraBuffer.hpp"
#include "platform/av/IntrinsicMatrix.hpp"
#include "platform/av/SampleBuffer.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/ExifDictionary.hpp"

namespace ovrix::testing {

// A picture whose left half is red and right half blue, so a mirror image would show.
inline platform::Bitmap halvesPicture(int width = 72, int height = 128) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            // With an odd width the middle column counts as right: for width 5, only columns 0 and
            // 1 are red.
            const bool left = x < width / 2;
            // Bytes run blue, green, red, alpha, so red is the third byte.
            p[0] = left ? 0 : 255;
            p[1] = 0;
            p[2] = left ? 255 : 0;
            p[3] = 255;
        }
    }
    return platform::Bitmap::fromBGRA(bgra.data(), width, height, static_cast<std::size_t>(width) * 4);
}

inline platform::ExifDictionary sampleExif() {
    return {{platform::ExifKey::exposureTime, 1.0 / 60},
            {platform::ExifKey::fNumber, 2.2},
            {platform::ExifKey::isoSpeedRatings, std::vector<double>{320}},
            {platform::ExifKey::lensModel, std::string("Front depth camera")}};
}

// An empty optional leaves its attachment or table out of the frame.
struct FrameParts {
    platform::Bitmap picture = halvesPicture();
    std::optional<std::vector<std::uint8_t>> intrinsicAttachment =
        platform::av::IntrinsicMatrix::pinhole(1000, 1002, 360, 640).attachmentBytes();
    std::optional<platform::ExifDictionary> exif = sampleExif();
    std::optional<std::vector<std::uint8_t>> lookupTable = std::vector<std::uint8_t>(8, 0);
    // Given in pixels of referenceDimensions, here exactly its middle.
    platform::Point distortionCenter{2000, 1500};
    platform::Size referenceDimensions{4000, 3000};
};

inline std::shared_ptr<const platform::av::SampleBuffer> sampleBuffer(const FrameParts& parts) {
    std::map<std::string, platform::av::SampleBufferAttachment, std::less<>> attachments;
    if (parts.intrinsicAttachment) {
        attachments.emplace(std::string(platform::av::sampleBufferAttachmentKeyCameraIntrinsicMatrix),
                            *parts.intrinsicAttachment);
    }
    if (parts.exif) attachments.emplace(std::string(platform::av::imagePropertyExifDictionary), *parts.exif);
    return std::make_shared<const platform::av::SampleBuffer>(platform::av::MediaTime{1, 30},
                                                              platform::av::PixelBuffer(parts.picture),
                                                              std::move(attachments));
}

inline std::shared_ptr<const platform::av::CameraCalibrationData> calibration(const FrameParts& parts) {
    auto data = std::make_shared<platform::av::CameraCalibrationData>();
    // Deliberately unlike the attachment's 1000, 1002, 360, 640, so a description that took its
    // intrinsics from the calibration would not match.
    data->intrinsicMatrix = platform::av::IntrinsicMatrix::pinhole(2800, 2800, 2000, 1500);
    data->intrinsicMatrixReferenceDimensions = parts.referenceDimensions;
    data->lensDistortionLookupTable = parts.lookupTable;
    data->lensDistortionCenter = parts.distortionCenter;
    return data;
}

inline CameraBuffer cameraBuffer(const FrameParts& parts = {}) {
    // The same picture serves as pixel buffer and as converted frame.
    return CameraBuffer(sampleBuffer(parts), parts.picture, calibration(parts));
}

}  // namespace ovrix::testing
