#pragma once
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/ProjectiveResampler.hpp"

namespace platform {

class Bitmap;

// Draws an opaque picture laid on `dest` (user space, under `ctm`: a scale and a translation) over
// every pixel of `canvas`, the bytes the canvas's edge-padded picture pattern gives with `filter`
// (its fixed-point coordinates, and bilinear weights in 128ths, taken the same way): nearest, each
// picture row copied across once; bilinear, each row's two picture rows blended once, then across.
// False when it is not drawn so: the transform turns, mirrors or keeps the scale, or the
// coordinates leave the fixed-point range; the pattern draws it.
bool scalePictureOnto(const Bitmap& picture, const Rect& dest, const AffineTransform& ctm, ImageFilter filter, const PixelPlane& canvas);

}  // namespace platform
