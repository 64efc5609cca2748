#pragma once

#include <memory>
#include <optional>

#include "core/CameraKit/FileManagement/CameraInfo.hpp"
#include "platform/av/CameraCalibrationData.hpp"
#include "platform/av/SampleBuffer.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/ExifDictionary.hpp"

namespace ovrix {

// One synchronized camera frame: the video sample buffer, the image made from it and the calibration
// that came with the depth data of the same moment. Immutable; copies share the three objects.
class OVRIX_API CameraBuffer {
public:
    CameraBuffer(std::shared_ptr<const platform::av::SampleBuffer> buffer, platform::Bitmap frame,
                 std::shared_ptr<const platform::av::CameraCalibrationData> calibrationData);

    const std::shared_ptr<const platform::av::SampleBuffer>& buffer() const noexcept { return buffer_; }
    const platform::Bitmap& frame() const noexcept { return frame_; }
    const std::shared_ptr<const platform::av::CameraCalibrationData>& calibrationData() const noexcept {
        return calibrationData_;
    }

    // The capture's camera description, built afresh at each read; none without a whole 48-byte
    // intrinsic-matrix attachment.
    std::optional<CameraInfo> cameraInfo() const;
    // The frame's EXIF attachment as the camera gave it, or none.
    std::optional<platform::ExifDictionary> exifData() const;

    // The same three objects.
    bool operator==(const CameraBuffer& other) const noexcept {
        return buffer_ == other.buffer_ && frame_.sharesPixelsWith(other.frame_) &&
               calibrationData_ == other.calibrationData_;
    }

private:
    std::shared_ptr<const platform::av::SampleBuffer> buffer_;
    platform::Bitmap frame_;
    std::shared_ptr<const platform::av::CameraCalibrationData> calibrationData_;
};

}  // namespace ovrix
