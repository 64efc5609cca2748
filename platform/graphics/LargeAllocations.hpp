#pragma once

#include <cstddef>

namespace platform {

// Screen-sized blocks freed and asked for again a frame later. A screen's pixels at 3× are 12 MB, and
// a frame can make two or three such blocks (a kept picture, a compositing group) and free them. By
// default glibc serves them from the top of its heap and hands them back to the kernel once 24 MB
// lie free there, so the next ones come back page by page, each page a fault: about 10–15 µs in the
// virtual machines we measure on, 40 ms for one screen-sized group. keepFreedForReuse makes blocks
// below 32 MiB come from the heap and keeps up to 64 MiB of freed memory at its top for reuse, as the
// phone's allocator keeps recently freed large blocks. It sets the allocator of the whole process, so
// it is a host's to call (the sample does, at its start); the framework never does. Left alone where
// the environment sets glibc's malloc tunables and where the allocator is not glibc's.
class LargeAllocations {
public:
    static constexpr std::size_t kFromHeapBelow = std::size_t{32} << 20;
    static constexpr std::size_t kKeptFree = std::size_t{64} << 20;

    // Applies the thresholds above, once; later calls do nothing. Thread-safe.
    static void keepFreedForReuse();
    // Whether `environment` (an environ-style array, ending with a null) sets the allocator's
    // tunables itself.
    static bool setByEnvironment(const char* const* environment);
};

}  // namespace platform
