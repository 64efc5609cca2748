#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/foundation/Exhaustion.hpp"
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

// Whether a test may leave the process without descriptors. Not in the address sanitizer's build:
// the undefined-behaviour sanitizer in it checks an object's type it has not met yet through a pipe
// of its own, and takes a pipe it cannot make for an object that is not of that type.
inline bool descriptorsMayRunOut() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// Why a test that would leave the process without descriptors is skipped.
inline constexpr const char* kSanitizerNeedsDescriptors = "the undefined-behaviour sanitizer needs descriptors of its own";

// While this lives the process has no file descriptor left but `spare`: a file or folder it opens
// beyond them fails with EMFILE, as under `ulimit -n`. The table is filled with copies of one
// descriptor, under a soft limit lowered to a little above what is open so that filling is quick;
// both are given back when it goes.
class DescriptorsRunOut {
public:
    explicit DescriptorsRunOut(int spare = 0) {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit lowered = before_;
        lowered.rlim_cur = std::min<rlim_t>(before_.rlim_cur, static_cast<rlim_t>(openDescriptorCount() + 64));
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (first >= 0) taken_.push_back(first);
        for (int copy; first >= 0 && (copy = ::fcntl(first, F_DUPFD_CLOEXEC, 0)) >= 0;) taken_.push_back(copy);
        for (int i = 0; i < spare && !taken_.empty(); ++i) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }
    ~DescriptorsRunOut() {
        for (const int descriptor : taken_) ::close(descriptor);
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    DescriptorsRunOut(const DescriptorsRunOut&) = delete;
    DescriptorsRunOut& operator=(const DescriptorsRunOut&) = delete;

private:
    rlimit before_{};
    std::vector<int> taken_;
};

// Expects `call`, made with no descriptor left, to end in running out of them: an `Error` (any
// exception by default) that platform::isExhaustion takes and that reads "Too many open files";
// never an answer, nor an error of another kind (a file's fault).
template <class Error = std::exception, class Call>
void expectRunningOutOfDescriptors(Call call) {
    try {
        call();
        ADD_FAILURE() << "went on without a descriptor";
    } catch (const std::exception& error) {
        EXPECT_NE(dynamic_cast<const Error*>(&error), nullptr) << "another kind of error: " << error.what();
        EXPECT_TRUE(platform::isExhaustion(error)) << error.what();
        EXPECT_EQ(platform::reasonOf(error), "Too many open files") << error.what();
    }
}

}  // namespace ovrix::testing
