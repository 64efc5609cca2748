/*
 * Asks the processor once, on the first call, and keeps the answer.
 */
#include "platform/graphics/CpuFeatures.hpp"

namespace platform {

bool hasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace platform
