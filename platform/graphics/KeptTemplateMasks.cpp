/*
 * Keeps the alpha mask of an image drawn into a rectangle, and one coloured picture made from it,
 * so repeated draws can reuse both. mask must come first: it notes a new key, makes the mask on a
 * repeat request and returns null until then. tinted then finds that entry and paints a colour
 * through its mask. The surfaces returned stay owned by the entry, so callers must not destroy
 * them or hold them past its eviction, or a tinted one past a change of colour or box.
 */
#include "platform/graphics/KeptTemplateMasks.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

void KeptTemplateMasks::SurfaceRelease::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

KeptTemplateMasks::KeptTemplateMasks() = default;
KeptTemplateMasks::~KeptTemplateMasks() = default;

KeptTemplateMasks& KeptTemplateMasks::ofThisThread() {
    thread_local KeptTemplateMasks masks;
    return masks;
}

cairo_surface_t* KeptTemplateMasks::mask(const Key& key, const Bitmap& image, cairo_pattern_t* pattern) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->key == key) {
            // Keeps the list in order of use, so the entry dropped when it is full is the one
            // least recently asked for through mask.
            std::rotate(kept_.begin(), it, it + 1);
            return kept_.front().surface.get();
        }
    }
    const auto asked = std::find(asked_.begin(), asked_.end(), key);
    if (asked == asked_.end()) {
        if (asked_.size() == kAsked) asked_.pop_back();
        asked_.insert(asked_.begin(), key);
        return nullptr;
    }
    asked_.erase(asked);
    Surface surface = make(key, pattern);
    if (!surface) return nullptr;
    if (kept_.size() == kKept) kept_.pop_back();
    // The coloured picture starts out null and is painted on the first call to tinted.
    kept_.insert(kept_.begin(), Entry{key, image, std::move(surface), nullptr, {}, {}});
    return kept_.front().surface.get();
}

cairo_surface_t* KeptTemplateMasks::tinted(const Key& key, const std::array<double, 4>& rgba, const std::array<int, 4>& box) {
    // A plain lookup: it makes no mask and does not count as a use in the eviction order.
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == kept_.end()) return nullptr;
    // An entry holds a single coloured picture, so alternating two colours repaints each time. A
    // failed paint leaves null, and the next call tries again.
    if (!it->tinted || it->rgba != rgba || it->box != box) {
        it->tinted = paint(*it, rgba, box);
        it->rgba = rgba;
        it->box = box;
    }
    return it->tinted.get();
}

KeptTemplateMasks::Surface KeptTemplateMasks::paint(const Entry& entry, const std::array<double, 4>& rgba, const std::array<int, 4>& box) {
    const Key& key = entry.key;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box[2] - box[0], box[3] - box[1]));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Painted as over the target: the same device space, and (marked as drawn on) the same way of
    // painting as over pixels already there, so its pixels are what that painting adds.
    cairo_surface_flush(surface.get());
    cairo_surface_mark_dirty(surface.get());
    // Shifts the target's pixels so the box's corner lands at (0, 0): with no target offset and a
    // box from x = 100 to 140, pixel 100 becomes column 0 of 40.
    cairo_surface_set_device_offset(surface.get(), key.deviceOffset[0] - box[0], key.deviceOffset[1] - box[1]);
    cairo_t* cr = cairo_create(surface.get());
    const cairo_matrix_t m{key.transform[0], key.transform[1], key.transform[2],
                           key.transform[3], key.transform[4], key.transform[5]};
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, key.dest[0], key.dest[1], key.dest[2], key.dest[3]);
    // The rectangle's partial edge coverage is applied here, once; the clip stays in place when
    // the matrix is reset below.
    cairo_clip(cr);
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
    // The mask is already in target pixels and carries its own device offset, so the transform
    // must not be applied to it again.
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, entry.surface.get(), 0, 0);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn) return nullptr;
    cairo_surface_flush(surface.get());
    // Without the offset, the picture's own (0, 0) is the box's top-left pixel for whoever draws
    // it.
    cairo_surface_set_device_offset(surface.get(), 0, 0);
    return surface;
}

KeptTemplateMasks::Surface KeptTemplateMasks::make(const Key& key, cairo_pattern_t* pattern) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, key.right, key.bottom));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_set_device_offset(surface.get(), key.deviceOffset[0], key.deviceOffset[1]);
    cairo_t* cr = cairo_create(surface.get());
    const cairo_matrix_t m{key.transform[0], key.transform[1], key.transform[2],
                           key.transform[3], key.transform[4], key.transform[5]};
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, key.dest[0], key.dest[1], key.dest[2], key.dest[3]);
    // Clipped here too, a pixel the rectangle's edge crosses would take its coverage twice.
    double x0, y0, x1, y1;
    // Cairo stores the path already transformed, so under the identity matrix its extents come
    // back in device units.
    cairo_identity_matrix(cr);
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    const double ox = key.deviceOffset[0], oy = key.deviceOffset[1];
    // Rounds in surface pixels, then goes back: x0 = 10.3 with an offset of 0.5 gives floor(10.8)
    // − 0.5 = 9.5, which is surface pixel 10 exactly.
    const double left = std::floor(x0 + ox) - ox, top = std::floor(y0 + oy) - oy;
    cairo_rectangle(cr, left, top, std::ceil(x1 + ox) - ox - left, std::ceil(y1 + oy) - oy - top);
    cairo_clip(cr);
    // The pattern is placed in user space, so the transform has to be back before it is used as a
    // mask.
    cairo_set_matrix(cr, &m);
    // An A8 surface stores alpha alone, so any opaque colour would give the same mask.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_mask(cr, pattern);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace platform
