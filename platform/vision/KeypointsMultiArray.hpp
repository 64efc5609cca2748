#pragma once

#include <cstddef>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/vision/VisionError.hpp"

namespace platform::vision {

// The keypoints of one observation as the service lays them out: a row-major array of `shape`.
// Immutable once made, so it is shared between poses and threads.
class OVRIX_API KeypointsMultiArray {
public:
    // Throws TypedError<VisionError>::invalidKeypointsShape when the shape's product is not the count
    // of values.
    KeypointsMultiArray(std::vector<std::size_t> shape, std::vector<float> values);

    const std::vector<std::size_t>& shape() const noexcept { return shape_; }
    const std::vector<float>& values() const noexcept { return values_; }

private:
    std::vector<std::size_t> shape_;
    std::vector<float> values_;
};

}  // namespace platform::vision
