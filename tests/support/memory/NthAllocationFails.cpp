#include "tests/support/memory/NthAllocationFails.hpp"

namespace {

// Allocations still to come on this thread before the one that fails; 0: none fails.
thread_local long countdown = 0;
thread_local bool failed = false;
thread_local bool failingForGood = false;

}  // namespace

namespace ovrix::testing {

NthAllocationFails::NthAllocationFails(long n, bool forGood) {
    countdown = n;
    failed = false;
    failingForGood = forGood;
}

NthAllocationFails::~NthAllocationFails() {
    countdown = 0;
    failingForGood = false;
}

bool NthAllocationFails::reached() const { return failed; }

bool NthAllocationFails::failsNow() noexcept {
    if (failed && failingForGood) return true;
    if (countdown == 0 || --countdown > 0) return false;
    failed = true;
    return true;
}

}  // namespace ovrix::testing
