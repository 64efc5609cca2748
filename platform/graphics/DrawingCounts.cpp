/*
 * Gives each thread its own counts, so counting needs no lock.
 */
#include "platform/graphics/DrawingCounts.hpp"

namespace platform {

DrawingCounts& DrawingCounts::ofThisThread() {
    thread_local DrawingCounts counts;
    return counts;
}

}  // namespace platform
