#include "platform/foundation/DirectoryHandle.hpp"
#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
