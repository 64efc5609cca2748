#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/StrokeStyle.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// What a stroke painted with a linear gradient adds to each pixel, kept once the same stroke is drawn
// at the same place a second time. Painting over takes each pixel d to s + d·(1 − αs), where s (the
// gradient through the stroke's coverage, as Cairo and Pixman work it out from the same spans) does
// not depend on d: worked out once over nothing, s lays the stroke over any backdrop to the byte.
// A card's outline over a changing camera picture then costs its outline's pixels a frame, where
// Cairo composites the gradient over every row of the card's box (the spans between its sides too).
class KeptGradientStrokes {
public:
    // Everything s depends on.
    struct Key {
        int width = 0, height = 0;          // the target's pixels
        std::array<int, 4> clip{};          // the clip in force, one rectangle of whole pixels: x0, y0, x1, y1
        std::array<double, 6> transform{};  // user space → the target's pixels, as Cairo's matrix
        Path path;
        StrokeStyle style;
        LinearGradientPaint paint;
        bool operator==(const Key&) const = default;
    };

    // A frame strokes a few outlines with a gradient: the last few asked for are remembered, and what
    // the last few stroked twice add is kept.
    static constexpr std::size_t kAsked = 8;
    static constexpr std::size_t kKept = 4;

    KeptGradientStrokes();
    ~KeptGradientStrokes();
    KeptGradientStrokes(const KeptGradientStrokes&) = delete;
    KeptGradientStrokes& operator=(const KeptGradientStrokes&) = delete;

    // Cairo objects stay on the thread that made them: each thread keeps its own.
    static KeptGradientStrokes& ofThisThread();

    // Lays the stroke `key` names over the target's premultiplied ARGB pixels (`pixels`, rows `stride`
    // bytes apart) from what it adds: true when done. What it adds is worked out the second time the
    // key is asked for lately; the first time, or when it cannot be, false: the caller strokes.
    bool lay(const Key& key, std::uint8_t* pixels, std::size_t stride);

    // How many strokes are kept.
    std::size_t kept() const { return kept_.size(); }

private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const;
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
    // A row's pixels that the stroke changes: s for `count` pixels from (x, y), at `first` in `added`.
    struct Run {
        int x, y, count;
        std::size_t first;
    };
    struct Entry {
        Key key;
        std::vector<Run> runs;
        std::vector<std::uint32_t> added;
    };
    // Strokes `key` over nothing and reads what it adds; false when Cairo could not.
    bool work(const Key& key, Entry& entry);
    static void layOver(const Entry& entry, std::uint8_t* pixels, std::size_t stride);

    // Transparent pixels, stroked on as the target's own (the gradient's sampling depends on where the
    // composite lies) and cleared again after each use. Kept, so its pages are faulted in once.
    class Scratch {
    public:
        Scratch() = default;
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        // At least `bytes` of zeros; null when they cannot be had.
        std::uint8_t* zeros(std::size_t bytes);

    private:
        void* mapping_ = nullptr;
        std::size_t mapped_ = 0;
        std::uint8_t* start_ = nullptr;
        std::size_t bytes_ = 0;
    };

    std::vector<Entry> kept_;  // the most recently used first
    std::vector<Key> asked_;
    Scratch scratch_;
};

}  // namespace platform
