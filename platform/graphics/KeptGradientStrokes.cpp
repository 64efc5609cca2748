/*
 * Records what a gradient stroke adds to each pixel and replays it on later draws. lay looks among
 * the kept entries first, then among the keys asked for once; on a repeat request, work strokes
 * over zeroed scratch memory, copies the non-zero pixels out as runs and clears them, and layOver
 * blends those runs into the target. When lay returns false, it has touched no target pixel. The
 * scratch must be all zero whenever work starts, or leftovers would end up in the next entry.
 */
#include "platform/graphics/KeptGradientStrokes.hpp"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/CairoPath.hpp"
#include "platform/graphics/DrawingCounts.hpp"

namespace platform {

namespace {

// x·a / 255, rounded as Pixman rounds it.
inline std::uint32_t times(std::uint32_t x, std::uint32_t a) {
    // Rounds to nearest without a division: 128 · 127 / 255 is 63.75, and (16384 + 64) >> 8 gives
    // 64.
    const std::uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// s over d, premultiplied ARGB, as Pixman composites it (components saturate).
inline std::uint32_t over(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 0xff) return s;
    const std::uint32_t keep = 0xff - a;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // With d at 200, s at 64 and a source alpha of 128, keep is 127: 200 · 127 / 255 rounds to
        // 100, and the result is 164.
        const std::uint32_t c = std::min<std::uint32_t>(times((d >> shift) & 0xff, keep) + ((s >> shift) & 0xff), 0xff);
        out |= c << shift;
    }
    return out;
}

}  // namespace

void KeptGradientStrokes::SurfaceRelease::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

KeptGradientStrokes::KeptGradientStrokes() = default;
KeptGradientStrokes::~KeptGradientStrokes() = default;

KeptGradientStrokes& KeptGradientStrokes::ofThisThread() {
    thread_local KeptGradientStrokes strokes;
    return strokes;
}

bool KeptGradientStrokes::lay(const Key& key, std::uint8_t* pixels, std::size_t stride) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->key == key) {
            // Moves the hit to the front and shifts the others back in order, so pop_back below
            // drops the least recently used entry.
            std::rotate(kept_.begin(), it, it + 1);
            layOver(kept_.front(), pixels, stride);
            return true;
        }
    }
    const auto asked = std::find(asked_.begin(), asked_.end(), key);
    if (asked == asked_.end()) {
        // New keys enter at the front, so a full list forgets the oldest; a key whose repeat comes
        // after that counts as new again.
        if (asked_.size() == kAsked) asked_.pop_back();
        asked_.insert(asked_.begin(), key);
        return false;
    }
    // Removed before the work is tried, so after a failure the key must be asked for twice more
    // before another attempt.
    asked_.erase(asked);
    ++DrawingCounts::ofThisThread().keptPicturesMade;
    Entry entry{key, {}, {}};
    if (!work(key, entry)) return false;
    // Evicts only once the new entry is complete; a failed attempt costs no kept stroke.
    if (kept_.size() == kKept) kept_.pop_back();
    kept_.insert(kept_.begin(), std::move(entry));
    layOver(kept_.front(), pixels, stride);
    return true;
}

KeptGradientStrokes::Scratch::~Scratch() {
    if (mapping_) munmap(mapping_, mapped_);
}

std::uint8_t* KeptGradientStrokes::Scratch::zeros(std::size_t bytes) {
    // Reused memory is zero because work clears what it drew; a larger request maps fresh pages,
    // with nothing worth copying over.
    if (bytes <= bytes_) return start_;
    if (mapping_) munmap(mapping_, mapped_);
    // Reset before mapping again, so that if mmap fails the destructor does not unmap the old
    // range a second time.
    mapping_ = nullptr, start_ = nullptr, mapped_ = bytes_ = 0;
    // Fresh anonymous pages are zeros; on huge pages where the system allows (a screen's worth is a
    // few of them, where small ones fault in a few thousand times).
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    // A 1920 × 1080 target needs 8,294,400 bytes, which rounds up to four 2 MiB pages. One more is
    // mapped so that the start can be moved up to a 2 MiB boundary; munmap still needs the
    // original address and full length.
    const std::size_t length = (bytes + kHuge - 1) / kHuge * kHuge;
    void* mapping = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    auto* start = reinterpret_cast<std::uint8_t*>((address + kHuge - 1) / kHuge * kHuge);
    madvise(start, length, MADV_HUGEPAGE);
    mapping_ = mapping, mapped_ = length + kHuge, start_ = start, bytes_ = length;
    return start_;
}

bool KeptGradientStrokes::work(const Key& key, Entry& entry) {
    const std::size_t stride = static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, key.width));
    std::uint8_t* data = scratch_.zeros(stride * static_cast<std::size_t>(key.height));
    if (!data) return false;
    Surface scratch(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, key.width, key.height, static_cast<int>(stride)));
    cairo_surface_t* surface = scratch.get();
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    // Stroked as over the target: the same pixel coordinates and clip, and (marked as drawn on) the
    // same way of painting as over pixels already there.
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, key.clip[0], key.clip[1], key.clip[2] - key.clip[0], key.clip[3] - key.clip[1]);
    cairo_clip(cr);
    const cairo_matrix_t m{key.transform[0], key.transform[1], key.transform[2],
                           key.transform[3], key.transform[4], key.transform[5]};
    cairo_set_matrix(cr, &m);
    applyStrokeStyle(cr, key.style);
    appendToCairo(cr, key.path);
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* gradient = linearGradientPattern(key.paint);
    cairo_set_source(cr, gradient);
    // The context holds its own reference from cairo_set_source, so this releases just the local
    // one.
    cairo_pattern_destroy(gradient);
    cairo_stroke(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The stroke's box in pixels, a pixel wider all round, within the clip: nothing outside it is covered.
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    // The extents are in user space, and a rotation or skew can make any corner the outermost, so
    // all four are transformed.
    for (auto [ux, uy] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
        cairo_matrix_transform_point(&m, &ux, &uy);
        if (first) left = right = ux, top = bottom = uy, first = false;
        left = std::min(left, ux), right = std::max(right, ux), top = std::min(top, uy), bottom = std::max(bottom, uy);
    }
    // Clamps while still a double, because converting an out-of-range or non-finite value to int
    // is undefined.
    const auto inside = [](double v, int lo, int hi) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))) : lo;
    };
    const int bx0 = inside(std::floor(left) - 1, key.clip[0], key.clip[2]);
    const int by0 = inside(std::floor(top) - 1, key.clip[1], key.clip[3]);
    const int bx1 = inside(std::ceil(right) + 1, key.clip[0], key.clip[2]);
    const int by1 = inside(std::ceil(bottom) + 1, key.clip[1], key.clip[3]);
    for (int y = by0; y < by1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = bx0; x < bx1;) {
            // A zero pixel adds nothing, so it splits runs: with x = 11, 12 and 14 painted, the
            // row gives a run of two at 11 and a run of one at 14.
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < bx1 && row[x] != 0) ++x;
            entry.runs.push_back({start, y, x - start, entry.added.size()});
            entry.added.insert(entry.added.end(), row + start, row + x);
        }
        // Restores the zeros the next call relies on, for the stroke's box alone rather than the
        // whole surface.
        if (bx1 > bx0) std::memset(row + bx0, 0, static_cast<std::size_t>(bx1 - bx0) * 4);
    }
    // Returned only here, after the clearing, so a failed stroke leaves no pixels from the box
    // behind either.
    return drawn;
}

void KeptGradientStrokes::layOver(const Entry& entry, std::uint8_t* pixels, std::size_t stride) {
    for (const Run& run : entry.runs) {
        // The stride is in bytes and run.x in pixels, so the row is found before the cast. Nothing
        // is bounds-checked: the runs lie within key.clip, which must fit the target.
        auto* d = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(run.y) * stride) + run.x;
        const std::uint32_t* s = entry.added.data() + run.first;
        for (int i = 0; i < run.count; ++i) d[i] = over(d[i], s[i]);
    }
}

}  // namespace platform
