#pragma once

namespace platform {

// How exactly a projection's spans are worked out. At rest, a span of 16 pixels is stepped linearly
// when that stays within a twentieth of a pixel of the exact points, otherwise each pixel is worked
// out: what a still picture is drawn with. In motion, a span that is not linear enough is
// halved instead, and stepped in fixed point: within the same twentieth, at a fraction of the cost.
enum class Resampling { atRest, inMotion };

}  // namespace platform
