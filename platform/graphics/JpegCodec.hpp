#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/ExifDictionary.hpp"

namespace platform {

// What goes into (and comes out of) a JPEG's EXIF block: IFD0 Orientation and the EXIF IFD.
struct JpegMetadata {
    std::optional<ImageOrientation> orientation;
    std::optional<ExifDictionary> exif;
    bool operator==(const JpegMetadata&) const = default;
};

// JPEG through libjpeg-turbo (4:2:0 chroma) with an EXIF block through libexif. The pixels are
// encoded as stored: orientation is metadata only. Memory that runs out, libjpeg-turbo's included,
// throws std::bad_alloc, and the next call on that thread tries afresh.
class JpegCodec {
public:
    // `quality` in [0, 1] as the phone platform takes it (0.9 → libjpeg quality 90; values outside are
    // clamped). A non-opaque bitmap is encoded as if over black. Throws TypedError<GraphicsError>:
    // invalidArgument for a NaN quality or an empty bitmap, encodingFailed.
    static std::vector<std::uint8_t> encode(const Bitmap& image, double quality, const JpegMetadata& metadata = {});
    // Straight from opaque BGRA rows (a camera buffer), without an intermediate bitmap.
    static std::vector<std::uint8_t> encodeBGRA(const std::uint8_t* pixels, int width, int height,
                                                std::size_t bytesPerRow, double quality,
                                                const JpegMetadata& metadata = {});
    // Throws invalidImageData.
    static Bitmap decode(std::span<const std::uint8_t> jpeg, double scale = 1);
    // Orientation and the known EXIF keys; both absent when the file has no EXIF block.
    static JpegMetadata readMetadata(std::span<const std::uint8_t> jpeg);
};

}  // namespace platform
