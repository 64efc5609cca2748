/*
 * Builds a camera description and EXIF data from what came with one captured frame. cameraInfo()
 * joins the focal lengths and principal point in the video sample's intrinsic-matrix attachment
 * with the lens data in the calibration object, so it needs both. exifData() needs the sample
 * alone. Each returns nothing as soon as a piece it needs is absent or of an unexpected type, and
 * neither changes the buffer.
 */
#include "core/CameraKit/Camera/CameraBuffer.hpp"

#include <span>
#include <variant>

#include "platform/av/IntrinsicMatrix.hpp"

namespace ovrix {

CameraBuffer::CameraBuffer(std::shared_ptr<const platform::av::SampleBuffer> buffer, platform::Bitmap frame,
                           std::shared_ptr<const platform::av::CameraCalibrationData> calibrationData)
    : buffer_(std::move(buffer)), frame_(std::move(frame)), calibrationData_(std::move(calibrationData)) {}

std::optional<CameraInfo> CameraBuffer::cameraInfo() const {
    if (!buffer_ || !calibrationData_) return std::nullopt;
    const auto* attachment = buffer_->attachment(platform::av::sampleBufferAttachmentKeyCameraIntrinsicMatrix);
    if (!attachment) return std::nullopt;
    // An attachment is a variant; get_if gives null when it holds another type, so a mismatch ends
    // as "no info" instead of an exception.
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(attachment);
    if (!bytes) return std::nullopt;
    // A buffer shorter than the 48-byte matrix counts as absent.
    const auto matrix = platform::av::IntrinsicMatrix::fromAttachmentBytes(std::span<const std::uint8_t>(*bytes));
    if (!matrix) return std::nullopt;

    // The size comes from the converted image, not from the calibration, whose reference
    // dimensions are passed on separately.
    const platform::Size size{static_cast<double>(frame_.pixelWidth()), static_cast<double>(frame_.pixelHeight())};
    CalibrationData calibration(calibrationData_->lensDistortionLookupTable, calibrationData_->lensDistortionCenter,
                                calibrationData_->intrinsicMatrixReferenceDimensions, size);
    CameraIntrinsics intrinsics(matrix->fx(), matrix->fy(), matrix->px(), matrix->py());
    return CameraInfo(CameraData(intrinsics, FrameSize(size), std::move(calibration)));
}

std::optional<platform::ExifDictionary> CameraBuffer::exifData() const {
    if (!buffer_) return std::nullopt;
    const auto* attachment = buffer_->attachment(platform::av::imagePropertyExifDictionary);
    if (!attachment) return std::nullopt;
    const auto* dictionary = std::get_if<platform::ExifDictionary>(attachment);
    if (!dictionary) return std::nullopt;
    return *dictionary;
}

}  // namespace ovrix
