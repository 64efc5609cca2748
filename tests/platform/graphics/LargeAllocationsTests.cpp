#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// What a frame at 3× can do on a phone-sized screen: two pictures of the screen's size at once (a
// kept picture, a page's picture as it moves), drawn over, then let go.
void frameWithTwoScreens() {
    Canvas picture(1170, 2532, 3), moving(1170, 2532, 3);
    picture.fill(Path::rect({0, 0, 390, 844}), Color(1, 0, 0));
    moving.fill(Path::rect({0, 0, 390, 844}), Color(0, 0, 1));
}

}  // namespace

// The host's choice, made at its start: blocks from 256 KiB on are mapped apart, and handed back when
// freed. In a process of its own: where canvases were drawn and freed before, glibc has raised its
// own thresholds after them and the heap may hold free memory enough for the block; and the setting
// stays out of the tests that follow.
TEST(LargeAllocations, TheHostsAllocatorSettingsStayTheHosts) {
    if (!kGlibcAllocator) GTEST_SKIP() << "glibc's allocator only";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto blockComesMappedApart = [] {
        if (mallopt(M_MMAP_THRESHOLD, 256 << 10) != 1) std::exit(2);
        frameWithTwoScreens();
        const std::size_t mapped = mallinfo2().hblks;
        // Larger than any free memory the heap may hold; volatile, so the pair is not optimized away.
        void* volatile block = std::malloc(std::size_t{8} << 20);
        const bool apart = mallinfo2().hblks == mapped + 1;
        std::free(block);
        if (!apart) std::fputs("a block of 8 MiB did not come mapped apart\n", stderr);
        std::exit(apart ? 0 : 1);
    };
    EXPECT_EXIT(blockComesMappedApart(), ::testing::ExitedWithCode(0), "");
}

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

TEST(LargeAllocations, ScreensMadeAgainReuseTheMemoryOfTheLastOnesWhereTheHostAsks) {
    if (!kGlibcAllocator) GTEST_SKIP() << "glibc's allocator only";
    if (LargeAllocations::setByEnvironment(environ)) GTEST_SKIP() << "the environment sets the allocator";
    LargeAllocations::keepFreedForReuse();
    frameWithTwoScreens();
    frameWithTwoScreens();
    const long before = pageFaultsOfThisThread();
    frameWithTwoScreens();
    // Two screens are 5,790 pages of 4 KiB; made from freed memory, they fault none of them in.
    EXPECT_LT(pageFaultsOfThisThread() - before, 500);
}
