/*
 * Hands out a frame's bitmap as an image, unless it is unconvertible or empty.
 */
#include "platform/av/PixelBuffer.hpp"

namespace platform::av {

std::optional<platform::Bitmap> createImageFromPixelBuffer(const PixelBuffer& buffer) {
    if (!buffer.isConvertible() || buffer.pixels().isEmpty()) return std::nullopt;
    return buffer.pixels();
}

}  // namespace platform::av
