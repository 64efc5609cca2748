#pragma once

#include <cstddef>

namespace ovrix::testing {

// While one lives, every allocation through `new` of at least `bytes` fails with std::bad_alloc, on
// every thread: the memory a picture takes has run out, as under a process memory limit, while the
// small things around it are still to be had. (The test program's own operator new.)
class LargeAllocationsFail {
public:
    explicit LargeAllocationsFail(std::size_t bytes);
    ~LargeAllocationsFail();
    LargeAllocationsFail(const LargeAllocationsFail&) = delete;
    LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
};

}  // namespace ovrix::testing
