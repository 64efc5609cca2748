#include "tests/support/memory/NthAllocationFails.hpp"

namespace {

// Allocations still to come on this thread before the one that fails; 0: none fails.
thread_local long countdown = 0;
thread_local bool failed = false;

}  // namespace

namespace ovrix::testing {

NthAllocationFails::NthAllocationFails(long n) {
    countdown = n;
    failed = false;
}

NthAllocationFails::~NthAllocationFails() { countdown = 0; }

bool NthAllocationFails::reached() const { return failed; }

bool NthAllocationFails::failsNow() noexcept {
    if (countdown == 0 || --countdown > 0) return false;
    failed = true;
    return true;
}

}  // namespace ovrix::testing
