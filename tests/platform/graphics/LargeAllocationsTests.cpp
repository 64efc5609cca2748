#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/LargeAllocations.hpp"

using namespace platform;

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool kGlibcAllocator = true;
#else
constexpr bool kGlibcAllocator = false;  // a sanitizer's allocator takes its place
#endif

long pageFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// What a frame at 3× can do on a phone-sized screen: the pixels of a kept picture and of a
// compositing group at once, drawn over, then let go in the order they were made (the last one
// freed joins the free memory at the top of the heap).
void frameWithTwoScreens() {
    constexpr std::size_t kScreen = std::size_t{1170} * 2532 * 4;
    std::vector<std::uint8_t> picture(kScreen, 0), group(kScreen, 0);
    std::memset(picture.data(), 0x40, kScreen);
    std::memset(group.data(), 0x80, kScreen);
    picture = {};
    group = {};
}

}  // namespace

TEST(LargeAllocations, TheHostsOwnTunablesAreLeftAlone) {
    struct Case {
        std::vector<const char*> environment;
        bool setByHost;
    };
    const Case cases[] = {
        {{}, false},
        {{"HOME=/root", "PATH=/usr/bin"}, false},
        {{"GLIBC_TUNABLES=glibc.malloc.trim_threshold=1048576"}, true},
        {{"GLIBC_TUNABLES=glibc.rtld.optional_static_tls=512:glibc.malloc.hugetlb=1"}, true},
        {{"GLIBC_TUNABLES=glibc.rtld.optional_static_tls=512"}, false},
        {{"HOME=/root", "MALLOC_TRIM_THRESHOLD_=0"}, true},
        {{"MALLOC_MMAP_THRESHOLD_=131072"}, true},
        {{"MALLOC_TOP_PAD_=0"}, true},
        {{"MALLOC_MMAP_MAX_=0"}, true},
        {{"MALLOC_ARENA_MAX=2"}, false},
        {{"MY_MALLOC_TRIM_THRESHOLD_=0"}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> environment = c.environment;
        environment.push_back(nullptr);
        EXPECT_EQ(LargeAllocations::setByEnvironment(environment.data()), c.setByHost)
            << (c.environment.empty() ? "(empty)" : c.environment.back());
    }
    EXPECT_FALSE(LargeAllocations::setByEnvironment(nullptr));
}

TEST(LargeAllocations, ScreensMadeAgainReuseTheMemoryOfTheLastOnes) {
    if (!kGlibcAllocator) GTEST_SKIP() << "glibc's allocator only";
    if (LargeAllocations::setByEnvironment(environ)) GTEST_SKIP() << "the environment sets the allocator";
    Canvas first(1, 1);  // the first canvas sets the thresholds
    frameWithTwoScreens();
    frameWithTwoScreens();
    const long before = pageFaultsOfThisThread();
    frameWithTwoScreens();
    // Two screens are 5,790 pages of 4 KiB; made from freed memory, they fault none of them in.
    EXPECT_LT(pageFaultsOfThisThread() - before, 500);
}
