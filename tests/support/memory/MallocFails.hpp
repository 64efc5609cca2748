#pragma once

#include <cstddef>
#include <span>

namespace ovrix::testing {

// While one lives, the C allocator runs out on the thread that made it: malloc, calloc and realloc
// answer NULL with errno ENOMEM, as under a process memory limit, for what a C library (cairo,
// libexif) or operator new asks there; other threads are served as usual. Either every request of
// at least some size fails, or only the n-th request (of at least some size) made since it was made.
//
// The test program stands in for the C allocator (glibc's own functions do the work). A
// sanitizer's runtime owns the allocator, so under one nothing fails: see `works()`.
class MallocFails {
public:
    static MallocFails fromSize(std::size_t bytes);
    // 1: the next one. Only requests of at least `bytes` count.
    static MallocFails atRequest(std::size_t number, std::size_t bytes = 0);
    ~MallocFails();
    MallocFails(const MallocFails&) = delete;
    MallocFails& operator=(const MallocFails&) = delete;

    // Requests made on its thread since it was made (all of them), and those it failed.
    std::size_t requests() const;
    std::size_t failures() const;

    // From now on each counted request writes the address it was made from (the caller's return
    // address) at its number - 1 in `callers`, as far as that reaches: memory the caller owns, which
    // may be shared with another process to outlive a crash of this one.
    void recordCallers(std::span<const void*> callers) const;

    // False in a sanitized build, where the allocator cannot be made to fail.
    static bool works();

private:
    MallocFails(std::size_t fromSize, std::size_t atRequest, std::size_t counted);
};

}  // namespace ovrix::testing
