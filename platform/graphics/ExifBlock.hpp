#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/JpegCodec.hpp"

namespace platform {

// The bytes of a JPEG APP1 EXIF segment ("Exif\0\0" and the TIFF structure), built with libexif.
class ExifBlock {
public:
    // Empty when there is nothing to write. Throws encodingFailed when it would not fit one segment.
    // Both throw std::bad_alloc when libexif runs out: never a block short of what it should hold.
    static std::vector<std::uint8_t> build(const JpegMetadata& metadata);
    static JpegMetadata read(std::span<const std::uint8_t> jpeg);
};

}  // namespace platform
