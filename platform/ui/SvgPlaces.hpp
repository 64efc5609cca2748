#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/SvgImage.hpp"

namespace platform {

// Where each illustration in motion was drawn at the last moment it was seen: one laid out anew as
// it moves (a card's content as the card scales) is the same drawing at another place.
class OVRIX_API SvgPlaces {
public:
    // A rendering begins: an illustration not drawn for a few renderings has stopped moving or left.
    void beginRender();
    // Whether the illustration `svg` in `rect`, inside a transform away from rest that moves the view
    // `source` at `moment` (the moment its recording shows), lies elsewhere in the canvas (through
    // `toPixels`) than at the moment before; the same moment drawn again gives the same answer.
    bool movedSinceTheMomentBefore(const SvgImage& svg, const Rect& rect, const AffineTransform& toPixels, const void* source,
                                   std::uint64_t moment);

private:
    struct Place {
        SvgImage document;
        Size size;
        const void* source = nullptr;
        std::uint64_t moment = 0;
        Rect placed;  // in the canvas's pixels
        bool moved = false;
        std::uint64_t lastRender = 0;
    };
    static constexpr std::size_t kMostPlaces = 16;
    std::vector<Place> places_;
    std::uint64_t renders_ = 0;
};

}  // namespace platform
