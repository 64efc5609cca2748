#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

class Canvas;

// A vector image, drawn at any size. Copies share the parsed document; drawing is serialized, so a
// shared image may be drawn from several threads.
class OVRIX_API SvgImage {
public:
    // Throws platform::FileError (with the path) or TypedError<GraphicsError>::invalidImageData.
    static SvgImage load(const std::filesystem::path& path);
    static SvgImage decode(std::span<const std::uint8_t> data);

    // The document's own size in points (from its width and height, else its view box).
    Size intrinsicSize() const;
    // The document scaled into a transparent bitmap of `size` points at `scale`.
    Bitmap render(Size size, double scale = 1) const;
    // The document scaled into `rect` of the canvas's user space (aspect ratio kept, centred).
    void draw(Canvas& canvas, const Rect& rect) const;
    // The same document (copies of one loaded image).
    bool operator==(const SvgImage& other) const { return impl_ == other.impl_; }

private:
    struct Impl;
    explicit SvgImage(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
