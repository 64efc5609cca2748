#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "apps/sample/SignalWatch.hpp"

namespace {

// The descriptors this process has open.
std::vector<int> openDescriptors() {
    std::vector<int> out;
    DIR* folder = ::opendir("/proc/self/fd");
    for (dirent* entry; (entry = ::readdir(folder)) != nullptr;) {
        if (entry->d_name[0] != '.') out.push_back(std::atoi(entry->d_name));
    }
    const int own = ::dirfd(folder);
    ::closedir(folder);
    std::erase(out, own);
    return out;
}

bool blocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

}  // namespace

// With one descriptor left to the process, the watch gets its signalfd and not its pipe: the set-up
// fails, and what it had taken is given back.
TEST(SignalWatch, ASetUpThatFailsKeepsNoDescriptorAndBlocksNothing) {
    // Every descriptor below the lowest free one is open, so a limit just above it leaves one.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    const auto before = openDescriptors();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    EXPECT_THROW(ovrix::sample::SignalWatch watch, std::runtime_error);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(openDescriptors(), before);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) EXPECT_FALSE(blocked(signal)) << signal;
}
