#pragma once

namespace platform {

// How drawn pixels combine with those already there (Porter-Duff and separable/non-separable modes).
enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    softLight,
    hardLight,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
    clear,
    copy,
    sourceIn,
    sourceOut,
    sourceAtop,
    destinationOver,
    destinationIn,
    destinationOut,
    destinationAtop,
    plusLighter,
};

// How an image is scaled: nearest pixel (fast) or bilinear interpolation.
enum class ImageFilter { fast, bilinear };

// How an image fills a rectangle: stretched to it, or scaled with its aspect ratio kept so that it fits
// inside (centred) or covers it (centred, overflowing two edges; nothing is clipped).
enum class ContentMode { stretch, aspectFit, aspectFill };

}  // namespace platform
