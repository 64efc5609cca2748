#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

// One pixel with straight (not premultiplied) 8-bit components.
struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const Pixel&) const = default;
};

// An immutable image: 32-bit premultiplied ARGB in native byte order (B, G, R, A bytes on a little-endian
// machine), rows of 4 × width bytes. Copies share the pixels, so a Bitmap is cheap to pass around and
// safe to read from any thread. The scale says how many pixels make one point.
class OVRIX_API Bitmap {
public:
    // An empty bitmap (width and height 0).
    Bitmap() = default;

    // Takes over premultiplied ARGB32 rows of exactly 4 × width bytes.
    // Throws TypedError<GraphicsError>::invalidSize when the buffer does not match the size.
    static Bitmap fromPremultipliedARGB(std::vector<std::uint8_t> pixels, int width, int height, double scale = 1);
    // Copies straight-alpha BGRA rows (a camera pixel buffer); opaque rows are copied as they are.
    static Bitmap fromBGRA(const std::uint8_t* pixels, int width, int height, std::size_t bytesPerRow,
                           double scale = 1);
    // A bitmap of one colour.
    static Bitmap filled(int width, int height, Color color, double scale = 1);
    // Throws platform::FileError (with the path) or invalidImageData.
    static Bitmap loadPNG(const std::filesystem::path& path, double scale = 1);
    static Bitmap decodePNG(std::span<const std::uint8_t> data, double scale = 1);

    int pixelWidth() const { return storage_ ? storage_->width : 0; }
    int pixelHeight() const { return storage_ ? storage_->height : 0; }
    double scale() const { return scale_; }
    // Size in points: pixels divided by the scale.
    Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
    bool isEmpty() const { return pixelWidth() == 0 || pixelHeight() == 0; }
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(pixelWidth()) * 4; }
    // Premultiplied ARGB32 rows; null for an empty bitmap.
    const std::uint8_t* data() const { return storage_ ? storage_->pixels.data() : nullptr; }
    // True when every pixel is opaque (looked at once, when first asked).
    bool isOpaque() const;
    // Columns and rows (ends excluded).
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool isEmpty() const { return right <= left || bottom <= top; }
        bool operator==(const Box&) const = default;
    };
    // The smallest box holding every pixel that is not transparent (looked at once, when first
    // asked): a skeleton drawn on nothing is its box; a wholly transparent bitmap an empty one.
    Box shownBox() const;

    // The pixel at column x, row y (top row 0), unpremultiplied. Throws invalidArgument outside the image.
    Pixel pixel(int x, int y) const;
    // The same pixels with another scale.
    Bitmap withScale(double scale) const;
    // A mirror image: columns reversed.
    Bitmap flippedHorizontally() const;

    std::vector<std::uint8_t> encodePNG() const;
    // Throws platform::FileError with the path.
    void writePNG(const std::filesystem::path& path) const;

    // Same pixel buffer (not a pixel comparison).
    bool sharesPixelsWith(const Bitmap& other) const { return storage_ == other.storage_; }

private:
    struct Storage {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        // Whether every pixel is opaque: 1 or 0, or -1 until asked. Written once the pixels are
        // final, by whichever reader asks first (they all find the same).
        mutable std::atomic<std::int8_t> opaque{-1};
        // The shown box as four 16-bit numbers, or kUnknownBox (and always for larger bitmaps).
        mutable std::atomic<std::uint64_t> shown{kUnknownBox};
        static constexpr std::uint64_t kUnknownBox = ~std::uint64_t{0};
    };
    Bitmap(std::shared_ptr<const Storage> storage, double scale) : storage_(std::move(storage)), scale_(scale) {}
    static double checkedScale(double scale);
    static void checkSize(int width, int height);
    friend class Canvas;
    friend class FrameBuffers;

    std::shared_ptr<const Storage> storage_;
    double scale_ = 1;
};

}  // namespace platform
