#include "platform/foundation/DirectoryHandle.hpp"
#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/OpenDescriptors.hpp"

namespace {

namespace fs = std::filesystem;
using platform::DirectoryHandle;

class DirectoryHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dh-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

// What is removed is what lies inside the folder: a link in it goes, never what it points at.
TEST_F(DirectoryHandleTest, RemovingTheContentsNeverFollowsALink) {
    fs::create_directories(root / "inside/sub");
    fs::create_directories(root / "outside/kept");
    std::ofstream(root / "inside/sub/file") << "x";
    std::ofstream(root / "outside/kept/file") << "x";
    fs::create_directory_symlink(root / "outside", root / "inside/to-a-folder");
    fs::create_symlink(root / "outside/kept/file", root / "inside/sub/to-a-file");

    DirectoryHandle::open(root / "inside").removeContents();

    EXPECT_TRUE(fs::is_empty(root / "inside"));
    EXPECT_TRUE(fs::exists(root / "outside/kept/file"));
}

// Every item below, as whole relative paths in byte order ("sub-x" before "sub/a"), a link listed
// and not followed.
TEST_F(DirectoryHandleTest, SubpathsAreSortedAsWholePathsAndStopAtLinks) {
    fs::create_directories(root / "in/sub/deep");
    fs::create_directories(root / "in/sub-x");
    std::ofstream(root / "in/sub/a") << "x";
    fs::create_directory_symlink(root / "in/sub", root / "in/link");
    EXPECT_EQ(DirectoryHandle::open(root / "in").subpaths(),
              (std::vector<std::string>{"link", "sub", "sub-x", "sub/a", "sub/deep"}));
}

// Only a directory standing at the path itself is opened: a link to one, a file or nothing is none.
TEST_F(DirectoryHandleTest, OpeningADirectoryAtAPathNeverFollowsALink) {
    fs::create_directories(root / "folder");
    std::ofstream(root / "file") << "x";
    fs::create_directory_symlink(root / "folder", root / "link");
    EXPECT_TRUE(DirectoryHandle::openDirectoryAt(root / "folder"));
    for (const char* name : {"file", "link", "missing"}) {
        EXPECT_FALSE(DirectoryHandle::openDirectoryAt(root / name)) << name;
    }
}

// Whichever allocation fails while a folder is opened, read or emptied, the call throws
// std::bad_alloc and leaves no descriptor or listing open.
TEST_F(DirectoryHandleTest, RunningOutLeavesNothingOpen) {
    const fs::path folder = root / "a-folder-with-a-name-too-long-to-be-short";
    const auto makeFolder = [&] {
        fs::create_directories(folder / "a-sub-folder-with-a-long-name");
        std::ofstream(folder / "a-file-with-a-name-longer-than-a-short-string") << "x";
        std::ofstream(folder / "a-sub-folder-with-a-long-name/another-file-with-a-long-name") << "x";
    };
    makeFolder();
    const auto opened = DirectoryHandle::open(folder);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"open", [&] { (void)DirectoryHandle::open(folder); }},
        {"open without following a link", [&] { (void)DirectoryHandle::openDirectoryAt(folder); }},
        {"open a directory inside", [&] { (void)opened.openDirectory("a-sub-folder-with-a-long-name"); }},
        {"contents", [&] { (void)opened.contents(); }},
        {"subpaths", [&] { (void)opened.subpaths(); }},
        {"remove the contents", [&] { opened.removeContents(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ovrix::testing::failEachAllocationLeavingNothingOpen(makeFolder, c.call);
    }
}

// With no descriptor left, opening a folder fails with the shortage, never as a folder that is not
// there; a folder already held open is still read and emptied through its own descriptor.
TEST_F(DirectoryHandleTest, WithNoDescriptorLeftAFolderHeldOpenIsStillReadAndEmptied) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    fs::create_directories(root / "held/sub");
    for (const char* name : {"b", "a", "c"}) std::ofstream(root / "held" / name) << "x";
    const auto held = DirectoryHandle::open(root / "held");
    const auto parent = DirectoryHandle::open(root);
    ovrix::testing::DescriptorsRunOut runOut;
    const std::vector<std::pair<const char*, std::function<void()>>> opening = {
        {"open", [&] { (void)DirectoryHandle::open(root / "held"); }},
        {"open without following a link", [&] { (void)DirectoryHandle::openDirectoryAt(root / "held"); }},
        {"open a directory inside", [&] { (void)parent.openDirectory("held"); }},
        {"the paths below, which open each subfolder", [&] { (void)held.subpaths(); }},
    };
    for (const auto& [what, call] : opening) {
        SCOPED_TRACE(what);
        ovrix::testing::expectRunningOutOfDescriptors<platform::PosixError>(call);
    }
    EXPECT_EQ(held.contents(), (std::vector<std::string>{"a", "b", "c", "sub"}));
    EXPECT_EQ(held.contents(), (std::vector<std::string>{"a", "b", "c", "sub"}));  // read from the start again
    EXPECT_TRUE(held.isAt((root / "held").string()));
    std::filesystem::remove(root / "held/sub");
    held.removeContents();
    EXPECT_TRUE(held.contents().empty());
}

// A rename inside the folder never replaces what stands at the new name, not even an empty folder.
TEST_F(DirectoryHandleTest, ARenameNeverReplaces) {
    fs::create_directories(root / "new");
    fs::create_directories(root / "taken");
    const auto folder = DirectoryHandle::open(root);
    try {
        folder.rename("new", "taken");
        ADD_FAILURE() << "no error";
    } catch (const platform::PosixError& error) {
        EXPECT_EQ(error.code(), EEXIST);
        EXPECT_EQ(error.path(), (root / "taken").string());
    }
    EXPECT_TRUE(fs::exists(root / "new"));
}

}  // namespace
