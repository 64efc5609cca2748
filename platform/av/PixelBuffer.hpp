#pragma once

#include <cstdint>
#include <optional>

#include "platform/av/MediaType.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"

namespace platform::av {

// A video frame's pixels: 32-bit BGRA rows (on a little-endian machine the same bytes as an opaque
// platform::Bitmap, which holds them). Immutable; copies share the pixels.
class PixelBuffer {
public:
    // `convertible` false makes image conversion fail for this frame (a test's way to inject it).
    explicit PixelBuffer(platform::Bitmap pixels, bool convertible = true)
        : pixels_(std::move(pixels)), convertible_(convertible) {}

    std::uint32_t pixelFormatType() const { return pixelFormatType32BGRA; }
    int width() const { return pixels_.pixelWidth(); }
    int height() const { return pixels_.pixelHeight(); }
    const platform::Bitmap& pixels() const { return pixels_; }
    bool isConvertible() const { return convertible_; }

private:
    platform::Bitmap pixels_;
    bool convertible_;
};

// The image of a pixel buffer, sharing its pixels; nothing when the conversion fails.
OVRIX_API std::optional<platform::Bitmap> createImageFromPixelBuffer(const PixelBuffer& buffer);

}  // namespace platform::av
