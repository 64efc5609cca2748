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
