#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Approximates a Gaussian blur with three box blurs per direction, on 8-bit channels in place.
// `channels` is 1 (alpha masks) or 4 (premultiplied ARGB32); pixels beyond the edges repeat the edge.
class BoxBlur {
public:
    // sigma in pixels; values below 0.5 (or NaN) leave the pixels as they are.
    static void apply(std::uint8_t* pixels, int width, int height, int stride, int channels, double sigma);
    // The same blur of 4-channel pixels for wide sigmas, computed on a copy reduced by a whole factor
    // (block averages) and scaled back up bilinearly; the reduction keeps the blurred sigma at 4 pixels
    // or more, where the result differs from apply() by a few levels at most. Small sigmas go to apply().
    // With `tint` (premultiplied B, G, R, A bytes) the tint is laid over the blurred pixels (normal
    // blend) in the same pass: on the reduced copy before it is scaled up, which a bilinear scaling
    // leaves the same but for rounding.
    static void applyReduced(std::uint8_t* pixels, int width, int height, int stride, double sigma,
                             const std::uint8_t* tint = nullptr);
    // The whole factor applyReduced reduces by for this sigma (8 at most); 1: it does not reduce.
    static int reduction(double sigma);
    // The rest of applyReduced once its block averages are made: `reduced` holds the means of the
    // factor × factor blocks of a width × height picture from its top-left (the last row and column of
    // blocks may be partial), ⌈width ÷ factor⌉ × ⌈height ÷ factor⌉ pixels in rows of 4 bytes each; it is
    // blurred (and tinted) in place, then scaled up into `pixels`, every one of which it sets.
    static void blurReducedInto(std::uint8_t* reduced, int factor, std::uint8_t* pixels, int width, int height, int stride,
                                double sigma, const std::uint8_t* tint = nullptr);
    // Lays `tint` over `count` premultiplied pixels as a normal blend does: each byte becomes
    // tint + byte × (255 − tint's alpha) ÷ 255, rounded.
    static void tintPixels(std::uint8_t* pixels, std::size_t count, const std::uint8_t* tint);
    // The same blur of a 1-channel mask that is transparent beyond its edges: the values apply() gives
    // the mask with a transparent margin of spread(sigma) pixels or more, without computing the margin.
    // Running sums (a fixed cost per pixel whatever the sigma) over only the rows and columns the blur
    // has reached so far.
    static void applyToMask(std::uint8_t* mask, int width, int height, int stride, double sigma);
    // The distance in pixels beyond which a blur of this sigma leaves nothing visible.
    static int reach(double sigma);
    // The widths (odd) of the three boxes whose passes give about `sigma` (at most 1000).
    static std::array<int, 3> boxWidths(double sigma);
    // How far the three box passes carry a pixel (the sum of their radii; at most reach(sigma) + 1).
    static int spread(double sigma);
};

}  // namespace platform
