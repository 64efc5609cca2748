/*
 * Remembers where moving drawings last landed on the canvas and tells whether each has shifted
 * since the previous moment, with a render counter to forget those no longer asked about.
 */
#include "platform/ui/SvgPlaces.hpp"

#include <algorithm>

namespace platform {

void SvgPlaces::beginRender() {
    ++renders_;
    std::erase_if(places_, [this](const Place& p) { return renders_ - p.lastRender > 4; });
}

bool SvgPlaces::movedSinceTheMomentBefore(const SvgImage& svg, const Rect& rect, const AffineTransform& toPixels, const void* source,
                                          std::uint64_t moment) {
    const Rect placed = rect.applying(toPixels);
    auto place = std::find_if(places_.begin(), places_.end(),
                              [&](const Place& p) { return p.document == svg && p.size == rect.size && p.source == source; });
    if (place == places_.end()) {
        // The front is the place added first, even if it was used just now.
        if (places_.size() >= kMostPlaces) places_.erase(places_.begin());
        places_.push_back({svg, rect.size, source, moment, placed, false, renders_});
        return false;
    }
    place->lastRender = renders_;
    // Only a new moment compares; repeats return the stored answer.
    if (place->moment != moment) {
        place->moved = !(place->placed == placed);
        place->moment = moment;
        place->placed = placed;
    }
    return place->moved;
}

}  // namespace platform
