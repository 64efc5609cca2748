#pragma once
#include "platform/graphics/AffineTransform.hpp"
#include "platform/ui/DamageRegion.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

// Equality of recorded items: what they draw, not how they were made. Pictures and laid-out texts
// are equal when they are the same shared object (both lists hold theirs, so an address cannot be
// reused meanwhile); a `custom` item is equal only to one of the same source and drawing version
// (never when it has none).
bool sameDrawing(const DisplayItem& a, const DisplayItem& b);
// Two lists that draw the same, item for item.
bool sameDrawing(const DisplayList& a, const DisplayList& b);

// The pixels that change when a canvas showing `before` is to show `after`. Both lists are drawn
// with `toPixels` (points of the list → pixels) on a canvas of `region`'s bounds whose scale is
// `scale` (shadow radii and offsets are in points of the canvas, not of the list).
//
// The lists are compared level by level; a changed leaf damages where it was and where it is, a
// changed layer, shadow or mask damages the whole extent of the group, a shadow being redrawn in
// part grows the damage to all of it (its blur reads beyond the part), and a `custom` item without a
// drawing version, or that reads its backdrop, in either list damages everything: it draws what the
// list does not show (a bridged view, a backdrop blur). One with a version damages its rectangle
// when it changes.
// So does a list whose groups do not nest (a missing pop, a stray mask marker).
void addDamage(const DisplayList& before, const DisplayList& after, const AffineTransform& toPixels, double scale,
               DamageRegion& region);

}  // namespace platform
