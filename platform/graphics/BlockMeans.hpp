#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/BlendMode.hpp"

namespace platform {

// How the pixels of a canvas sample a picture drawn over it axis-aligned: the centre of pixel (x, y)
// lands on the picture at ((x + 0.5) × scaleX + offsetX, (y + 0.5) × scaleY + offsetY), in the
// picture's pixels, where the filter takes the nearest pixel or blends the four around; beyond its
// edges the picture repeats them.
struct PictureSampling {
    double scaleX = 1;
    double offsetX = 0;
    double scaleY = 1;
    double offsetY = 0;
    ImageFilter filter = ImageFilter::bilinear;
};

// The means of the factor × factor blocks of a width × height canvas's pixels (from its top-left; the
// last row and column of blocks may be partial) once an opaque picture is drawn over all of it and
// colours are laid over all of it (premultiplied B, G, R, A, a normal blend each), worked out from
// the picture's own pixels: no pixel of the canvas is drawn, and a picture smaller than the canvas
// costs its own size. The means are those of the pixels the canvas would hold, as
// BoxBlur::applyReduced takes them (rounded half up), up to the canvas's own rounding of the sample
// positions (a pixel on a boundary between two picture pixels may take the other one) and, for
// bilinear sampling, of each sample before the colours are laid.
class BlockMeans {
public:
    // ⌈width ÷ factor⌉ × ⌈height ÷ factor⌉ pixels, premultiplied ARGB32 in rows of 4 bytes each.
    static std::vector<std::uint8_t> ofPicture(const Bitmap& picture, const PictureSampling& sampling, int factor, int width,
                                               int height, const std::vector<std::array<std::uint8_t, 4>>& laidOver = {});
};

}  // namespace platform
