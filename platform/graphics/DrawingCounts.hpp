#pragma once

#include <cstdint>

namespace platform {

// What the calling thread has drawn that costs more than compositing, counted since it started: for
// a trace of frames, whose causes are the differences over a frame. Plain counts, one set a thread.
struct DrawingCounts {
    std::uint64_t keptPicturesMade = 0;  // drawings or groups drawn into a picture kept for later frames
    std::uint64_t backdropBlurs = 0;
    std::uint64_t textLayouts = 0;       // texts laid out (Pango)
    std::uint64_t svgRenderings = 0;     // SVG documents rendered (librsvg)
    std::uint64_t projections = 0;       // content seen through a plane projection (resampled)
    std::uint64_t picturesMadeInMotion = 0;  // content in motion drawn into a picture kept while it moves
    // Passes over every pixel of a canvas: a picture or a fill over all of it, a blur of all of it
    // (reading them, setting them).
    std::uint64_t wholeCanvasPasses = 0;

    // The calling thread's counts.
    static DrawingCounts& ofThisThread();
};

}  // namespace platform
