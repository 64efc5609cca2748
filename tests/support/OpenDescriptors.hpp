#pragma once

#include <dirent.h>

#include "tests/support/memory/NthAllocationFails.hpp"

namespace ovrix::testing {

// How many descriptors the process has open, read without allocating through `new`.
inline int openDescriptorCount() {
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(listing)) count += entry->d_name[0] != '.';
    ::closedir(listing);
    return count - 1;  // the listing's own
}

// failEachAllocation, with no descriptor left open by a run that ran out: `prepare()` sets the scene
// before each run.
template <class Prepare, class Call>
void failEachAllocationLeavingNothingOpen(Prepare prepare, Call call) {
    int open = 0;
    failEachAllocation(
        [&] {
            prepare();
            open = openDescriptorCount();
        },
        call, [&](long n) { EXPECT_EQ(openDescriptorCount(), open) << "allocation " << n; });
}

}  // namespace ovrix::testing
