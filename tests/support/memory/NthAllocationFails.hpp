#pragma once

#include <gtest/gtest.h>

#include <new>

namespace ovrix::testing {

// While one lives, the `n`-th allocation through `new` that the thread which made it asks for (the
// first is 1) fails with std::bad_alloc, and only that one; `forGood`, every later one on that
// thread fails too, as memory gone for good (a process limit reached then) leaves it. (The test
// program's own operator new, with LargeAllocationsFail; allocations asked for without exceptions
// are not counted.)
class NthAllocationFails {
public:
    explicit NthAllocationFails(long n, bool forGood = false);
    ~NthAllocationFails();
    NthAllocationFails(const NthAllocationFails&) = delete;
    NthAllocationFails& operator=(const NthAllocationFails&) = delete;

    // Whether the n-th allocation came (and failed).
    bool reached() const;

    // Asked by the test program's operator new before each allocation: whether this one fails.
    static bool failsNow() noexcept;
};

// Runs `call` with its first allocation failing, then its second, and so on, until a run makes fewer
// allocations than the one meant to fail; each run must end in std::bad_alloc exactly when its
// allocation failed. `prepare()` runs before each, with nothing failing; `check(n)` after each, for
// what else must hold once the n-th allocation failed. `forGood`, every allocation of the run after
// the one meant to fail fails too: the unwinding from it, destructors included, has no memory.
template <class Prepare, class Call, class Check>
void failEachAllocation(Prepare prepare, Call call, Check check, bool forGood = false) {
    for (long n = 1;; ++n) {
        prepare();
        bool ranOut = false;
        bool reached = false;
        {
            const NthAllocationFails outOfMemory(n, forGood);
            try {
                call();
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
            reached = outOfMemory.reached();
        }
        EXPECT_EQ(ranOut, reached) << "allocation " << n;
        check(n);
        if (!reached) return;
    }
}

}  // namespace ovrix::testing
