#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// A test's limit on the real clock is there to end a hang, not a test on a busy machine: it is
// written as it would be on an idle one and stretched by how much slower the machine runs now
// (docs/conventions.md, "Time limits").
namespace ovrix::testing {

// How much longer than on an idle machine work takes here now: the larger of OVRIX_TEST_TIME_SCALE
// (scripts/test measures it once for the whole run) and this process's own measure, taken at the
// first call (about a twentieth of a second of processor time), within [1, kMostSlowness].
inline constexpr double kMostSlowness = 10;

namespace detail {

inline double threadProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The real time a fixed piece of work takes over the processor time it got: 1 on an idle machine,
// about the load over the cores on a busy one, whatever the build's speed.
inline double measuredSlowness() {
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = threadProcessorSeconds();
    volatile std::uint64_t state = 1;
    double processor = 0;
    double real = 0;
    do {
        for (int i = 0; i < 100'000; ++i) state = state * 6364136223846793005u + 1442695040888963407u;
        processor = threadProcessorSeconds() - processorStart;
        real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (processor < 0.05 && real < 2);
    return real / std::max(processor, 1e-3);
}

inline double givenSlowness() {
    const char* given = std::getenv("OVRIX_TEST_TIME_SCALE");
    if (given == nullptr) return 1;
    char* end = nullptr;
    const double value = std::strtod(given, &end);
    return end != given && *end == '\0' && std::isfinite(value) ? value : 1;
}

}  // namespace detail

inline double slowness() {
    static const double measured =
        std::clamp(std::max(detail::givenSlowness(), detail::measuredSlowness()), 1.0, kMostSlowness);
    return measured;
}

// A limit of `seconds` on an idle machine, as it stands now.
inline std::chrono::steady_clock::duration timeLimit(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds * slowness()));
}

// The same in whole seconds, for alarm(): taken before a fork, since the child may only make system
// calls.
inline unsigned alarmSeconds(unsigned seconds) { return static_cast<unsigned>(std::ceil(seconds * slowness())); }

}  // namespace ovrix::testing
