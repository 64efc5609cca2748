/*
 * Accepts a shape and flat values only if the product of the extents equals the number of values:
 * shape {1, 3, 19} needs 57.
 */
#include "platform/vision/KeypointsMultiArray.hpp"

#include <limits>
#include <utility>

#include "platform/vision/VisionError.hpp"

namespace platform::vision {

KeypointsMultiArray::KeypointsMultiArray(std::vector<std::size_t> shape, std::vector<float> values)
    : shape_(std::move(shape)), values_(std::move(values)) {
    // An empty shape stands for no values, not for the empty product 1.
    std::size_t count = shape_.empty() ? 0 : 1;
    for (std::size_t extent : shape_) {
        // Dividing first detects overflow before the multiplication could wrap; the zero test
        // protects the division.
        if (extent != 0 && count > std::numeric_limits<std::size_t>::max() / extent) {
            raise(VisionError::invalidKeypointsShape);
        }
        count *= extent;
    }
    if (count != values_.size()) raise(VisionError::invalidKeypointsShape);
}

}  // namespace platform::vision
