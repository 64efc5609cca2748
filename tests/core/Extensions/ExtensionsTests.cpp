#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/Extensions/Device.hpp"
#include "core/Extensions/URLExtensions.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "tests/support/OpenDescriptors.hpp"
#include "tests/support/TemporaryFolder.hpp"

using namespace ovrix;
namespace fs = std::filesystem;

TEST(Device, SimulatorIsThePresenceOfTheVariable) {
    unsetenv("SIMULATOR_DEVICE_NAME");
    EXPECT_FALSE(Device::isSimulator());
    setenv("SIMULATOR_DEVICE_NAME", "", 1);
    EXPECT_TRUE(Device::isSimulator());
    unsetenv("SIMULATOR_DEVICE_NAME");
}

TEST(Device, IncompatibleDevicesListsFiftyNineModels) {
    const auto list = Device::incompatibleDevices();
    ASSERT_EQ(list.size(), 59u);
    EXPECT_EQ(list.front(), "iPod9,1");
    EXPECT_EQ(list.back(), "iPad7,4");
}

TEST(URLExtensions, DirectorySizes) {
    const fs::path root = fs::temp_directory_path() / ("ovrix-url-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub");
    const auto url = platform::URL::fileURL(root.string(), true);
    EXPECT_TRUE(isDirectoryAndReachable(url));
    EXPECT_EQ(directoryTotalAllocatedSize(url), 0);
    std::ofstream(root / "a.bin") << std::string(10000, 'a');
    std::ofstream(root / "sub" / "b.bin") << std::string(10000, 'b');
    const auto direct = directoryTotalAllocatedSize(url);
    const auto all = directoryTotalAllocatedSize(url, true);
    ASSERT_TRUE(direct && all);
    EXPECT_GE(*direct, 10000);
    EXPECT_GE(*all, *direct + 10000);
    const auto file = platform::URL::fileURL((root / "a.bin").string());
    EXPECT_FALSE(isDirectoryAndReachable(file));
    EXPECT_EQ(directoryTotalAllocatedSize(file), std::nullopt);
    EXPECT_THROW(isDirectoryAndReachable(platform::URL::fileURL((root / "missing").string())), platform::Error);
    fs::remove_all(root);
}

// Memory that runs out while a folder's size is added up, at any allocation, is std::bad_alloc for
// the caller to carry to an ending: never a size short of some items, nor none, and nothing is left
// open.
TEST(URLExtensions, RunningOutWhileASizeIsAddedUpThrowsAndLeavesNothingOpen) {
    const ovrix::testing::TemporaryFolder root("ovrix-url");
    fs::create_directories(root.path() / "a-sub-folder-with-a-long-name" / "deeper-still");
    std::ofstream(root.path() / "a-file-with-a-name-longer-than-a-short-string") << std::string(10000, 'a');
    std::ofstream(root.path() / "a-sub-folder-with-a-long-name" / "another-file-with-a-long-name") << std::string(10000, 'b');
    const auto url = platform::URL::fileURL(root.path().string(), true);
    for (const bool includingSubfolders : {false, true}) {
        SCOPED_TRACE(includingSubfolders ? "with subfolders" : "this folder");
        const auto whole = directoryTotalAllocatedSize(url, includingSubfolders);
        ASSERT_TRUE(whole);
        std::optional<std::int64_t> size;
        ovrix::testing::failEachAllocationLeavingNothingOpen(
            [&] { size.reset(); }, [&] { size = directoryTotalAllocatedSize(url, includingSubfolders); });
        EXPECT_EQ(size, whole) << "the run in which nothing failed";
    }
}

// A subfolder that cannot be opened for want of file descriptors says nothing of the folder: the
// size is not "none" but running out, for the caller to carry to an ending.
TEST(URLExtensions, RunningOutOfDescriptorsWhileASizeIsAddedUpIsRunningOut) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    const ovrix::testing::TemporaryFolder root("ovrix-url");
    fs::create_directories(root.path() / "sub" / "deeper");
    const auto url = platform::URL::fileURL(root.path().string(), true);
    const ovrix::testing::DescriptorsRunOut shortage;
    ovrix::testing::expectRunningOutOfDescriptors([&] { (void)directoryTotalAllocatedSize(url, true); });
}
