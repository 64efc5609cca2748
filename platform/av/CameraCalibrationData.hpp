#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/av/IntrinsicMatrix.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform::av {

// How the camera's lens maps the scene, as it reports with each depth frame. Pixel values are in
// the coordinates of `intrinsicMatrixReferenceDimensions` (the landscape sensor).
struct OVRIX_API CameraCalibrationData {
    IntrinsicMatrix intrinsicMatrix;
    platform::Size intrinsicMatrixReferenceDimensions;
    // Radial magnification by distance from the centre: native-endian 32-bit floats.
    std::optional<std::vector<std::uint8_t>> lensDistortionLookupTable;
    std::optional<std::vector<std::uint8_t>> inverseLensDistortionLookupTable;
    platform::Point lensDistortionCenter;
    float pixelSize = 0;  // millimetres
};

}  // namespace platform::av
