/*
 * Exercises the file manager against a real temporary folder: which error and path each failure
 * carries, how listings and removals treat links, and what is left on disk when a call fails. Each
 * test builds its own tree under a fresh root, calls the shared manager, then looks at the result
 * through the manager, std::filesystem or stat. Three tests make a resource run short, be it
 * memory, descriptors or file size, and build their tree before the shortage starts, since
 * building it needs the same resource.
 */
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"

#include <gtest/gtest.h>

#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/memory/MallocFails.hpp"
#include "tests/support/OpenDescriptors.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sys/stat.h>

namespace {

using platform::FileError;
using platform::FileErrorCode;
using platform::FileManager;

// Gives each test an empty folder of its own and deletes it afterwards. The manager is the shared
// default one, so tests are kept apart by their root alone.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "fm-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so it needs the writable
        // buffer of the string, and the pattern can serve as root only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string root;
    FileManager& files = FileManager::defaultManager();
};

TEST_F(FileManagerTest, ErrorsCarryTheCodeAndTheAffectedPath) {
    files.writeData(root + "/exists", "x");
    files.createDirectory(root + "/dir", false);
    struct Case {
        const char* what;
        std::function<void()> call;
        FileErrorCode code;
        std::string path;
    };
    // The cases share one tree and rely on each failed call leaving it as it was. Where two paths
    // are involved, the error names the one that stood in the way: moving dir onto exists reports
    // exists. For a/b with no parent it is the whole requested path that is reported, not the
    // missing a.
    const std::vector<Case> cases = {
        {"read missing", [&] { files.readData(root + "/missing"); }, FileErrorCode::fileReadNoSuchFile,
         root + "/missing"},
        {"remove missing", [&] { files.removeItem(root + "/missing"); },
         FileErrorCode::fileReadNoSuchFile, root + "/missing"},
        {"write without overwriting",
         [&] { files.writeData(root + "/exists", "y", {.withoutOverwriting = true}); },
         FileErrorCode::fileWriteFileExists, root + "/exists"},
        {"move onto an existing item", [&] { files.moveItem(root + "/dir", root + "/exists"); },
         FileErrorCode::fileWriteFileExists, root + "/exists"},
        {"directory without intermediates", [&] { files.createDirectory(root + "/a/b", false); },
         FileErrorCode::fileReadNoSuchFile, root + "/a/b"},
        {"existing directory without intermediates", [&] { files.createDirectory(root + "/dir", false); },
         FileErrorCode::fileWriteFileExists, root + "/dir"},
        {"unreachable", [&] { files.checkResourceIsReachable(root + "/missing"); },
         FileErrorCode::fileReadNoSuchFile, root + "/missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos);
        }
    }
}

TEST_F(FileManagerTest, OtherErrnoValuesBecomePosixErrorsWithPath) {
    files.writeData(root + "/file", "x");
    try {
        // Listing a plain file gives ENOTDIR, which arrives as a PosixError holding the raw errno
        // and not as one of the FileError cases.
        files.contentsOfDirectory(root + "/file");
        FAIL();
    } catch (const platform::PosixError& e) {
        EXPECT_EQ(e.code(), ENOTDIR);
        EXPECT_EQ(e.path(), root + "/file");
    }
    // A number that is no known errno is not kept: 999999 comes back as EPERM.
    EXPECT_EQ(platform::PosixError(999999, "p").code(), EPERM);
}

TEST_F(FileManagerTest, DirectoriesListingAndRemoval) {
    files.createDirectory(root + "/rec/sub/deep", true, 0700);
    files.createDirectory(root + "/rec/sub", true);  // existing: no error
    struct stat info;
    ASSERT_EQ(::stat((root + "/rec/sub/deep").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    files.writeData(root + "/rec/b.txt", "b", {.permissions = 0600});
    files.writeData(root + "/rec/sub/a.txt", "a");
    // The link points at the parent of rec, so a listing that followed it would come round to rec
    // again.
    files.createSymbolicLink(root + "/rec/link", root);  // not followed by the listing
    EXPECT_EQ(files.subpathsOfDirectory(root + "/rec"),
              (std::vector<std::string>{"b.txt", "link", "sub", "sub/a.txt", "sub/deep"}));
    EXPECT_EQ(files.contentsOfDirectory(root + "/rec"),
              (std::vector<std::string>{"b.txt", "link", "sub"}));
    EXPECT_EQ(files.destinationOfSymbolicLink(root + "/rec/link"), root);

    files.removeItem(root + "/rec");
    EXPECT_FALSE(files.fileExists(root + "/rec"));
    EXPECT_TRUE(files.isDirectory(root));  // the link's target survived
}

// Each allocation of removing a tree fails in turn: the removal throws std::bad_alloc (what is left
// can be removed later) or removes it all; it never ends the process, as libstdc++'s remove_all
// does when its directory iterator cannot allocate.
TEST_F(FileManagerTest, RemovingATreeWithoutMemoryThrowsOrRemovesIt) {
    if (!ovrix::testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const std::string tree = root + "/rec";
    std::size_t thrown = 0;
    // Round k makes the k-th allocation request of the removal fail. A round that ends without any
    // failure means k has passed the last request, so every one has been tried and the loop stops.
    // A removal that succeeds in spite of a failure does not end it.
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        std::filesystem::remove_all(tree);  // what the last one left
        files.createDirectory(tree + "/sub/deep", true);
        files.writeData(tree + "/a.txt", "a");
        files.writeData(tree + "/sub/b.txt", "b");
        files.createSymbolicLink(tree + "/sub/link", root);
        try {
            // Declared inside the try block so that it is gone before the next round rebuilds the
            // tree, which has to allocate normally.
            const auto outOfMemory = ovrix::testing::MallocFails::atRequest(k);
            files.removeItem(tree);
            EXPECT_FALSE(files.fileExists(tree));
            if (outOfMemory.failures() == 0) break;
        } catch (const std::bad_alloc&) {
            ++thrown;
        }
    }
    // Without this the test would also pass if no request had ever failed, as the loop would then
    // stop at k = 1.
    EXPECT_GT(thrown, 0u);
    EXPECT_TRUE(files.isDirectory(root));  // the link's target
}

// Whatever stands at the path goes, and only that: a link, never what it points at.
TEST_F(FileManagerTest, RemovesAFileALinkOrAFolderAndNeverWhatALinkPointsAt) {
    files.createDirectory(root + "/target/kept", true);
    files.writeData(root + "/target/kept/file", "x");
    files.writeData(root + "/file", "x");
    files.createSymbolicLink(root + "/link-to-a-folder", root + "/target");
    files.createSymbolicLink(root + "/dangling-link", root + "/missing");
    files.createDirectory(root + "/empty", false);
    files.createDirectory(root + "/tree/sub", true);
    files.createSymbolicLink(root + "/tree/sub/link", root + "/target");
    for (const char* name : {"file", "link-to-a-folder", "dangling-link", "empty", "tree"}) {
        SCOPED_TRACE(name);
        const std::string path = root + "/" + name;
        files.removeItem(path);
        struct stat info;
        // lstat looks at the link itself. With stat the dangling link would seem gone even if it
        // were still there, because its target is missing.
        EXPECT_NE(::lstat(path.c_str(), &info), 0);
    }
    EXPECT_TRUE(files.fileExists(root + "/target/kept/file"));
}

// Memory that runs out while a folder is read or removed, at any allocation, is std::bad_alloc for
// the caller to carry to an ending, as anywhere else: never the end of the process, and nothing is
// left open.
TEST_F(FileManagerTest, RunningOutWhileAFolderIsReadOrRemovedThrowsAndLeavesNothingOpen) {
    namespace fs = std::filesystem;
    const std::string tree = root + "/a-folder-with-a-name-too-long-to-be-short/";
    // Run again to restore whatever a removal took away, so it must cope with a tree that is still
    // partly there. Directories and files can simply be made again, but creating a link that
    // exists would throw, hence the check. The long names do not fit in a string's internal
    // buffer, so handling them has to allocate and gives more places to fail.
    const auto makeTree = [&] {
        fs::create_directories(tree + "sub-folder-with-a-long-name/deeper-still");
        std::ofstream(tree + "a-file-with-a-name-longer-than-a-short-string") << "x";
        std::ofstream(tree + "sub-folder-with-a-long-name/another-file-with-a-long-name") << "x";
        if (!fs::is_symlink(tree + "link")) fs::create_directory_symlink(root, tree + "link");
    };
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Removal comes last because the checks after the loop expect the tree to be gone.
    const std::vector<Case> cases = {
        {"contents", [&] { files.contentsOfDirectory(tree); }},
        {"subpaths", [&] { files.subpathsOfDirectory(tree); }},
        {"removal", [&] { files.removeItem(tree); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ovrix::testing::failEachAllocationLeavingNothingOpen(makeTree, c.call);
    }
    EXPECT_FALSE(files.fileExists(tree));
    EXPECT_TRUE(files.isDirectory(root));  // the link's target survived
}

// With no descriptor left a folder cannot be read, and says so (a PosixError with EMFILE, running
// out): never an empty or a missing folder. What goes by its name needs none: a file or a link is
// still removed.
TEST_F(FileManagerTest, WithNoDescriptorLeftAFolderIsNotReadButAFileIsRemoved) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    files.createDirectory(root + "/folder/sub", true);
    files.writeData(root + "/folder/file", "x");
    files.writeData(root + "/file", "x");
    files.createSymbolicLink(root + "/link", root + "/folder");
    // Comes after the tree is built, since writing files takes descriptors, and lasts to the end
    // of the test, so the removals by name below run under the same shortage.
    ovrix::testing::DescriptorsRunOut runOut;
    const std::vector<std::pair<const char*, std::function<void()>>> reading = {
        {"contents", [&] { (void)files.contentsOfDirectory(root + "/folder"); }},
        {"subpaths", [&] { (void)files.subpathsOfDirectory(root + "/folder"); }},
        {"removal of a folder with something in it", [&] { files.removeItem(root + "/folder"); }},
        {"a file read", [&] { (void)files.readData(root + "/file"); }},
    };
    for (const auto& [what, call] : reading) {
        SCOPED_TRACE(what);
        ovrix::testing::expectRunningOutOfDescriptors<platform::PosixError>(call);
    }
    for (const char* name : {"file", "link"}) {
        SCOPED_TRACE(name);
        files.removeItem(root + "/" + name);
        struct stat info;
        EXPECT_NE(::lstat((root + "/" + name).c_str(), &info), 0);
    }
    // Still there after two calls that could have taken it: the failed removal of its folder, and
    // the removal of the link to that folder.
    EXPECT_TRUE(files.fileExists(root + "/folder/file"));
}

// A write cut short (here by a file-size limit, as by a full disk) fails with the system's reason
// and the path, and leaves no file behind, whether the file was new or replaced one.
TEST_F(FileManagerTest, AWriteCutShortLeavesNoFile) {
    const std::string bytes(64 * 1024, 'x');
    struct Case {
        const char* name;
        bool existedBefore;
        bool withoutOverwriting;
    };
    // All three cases use the same path. Each must end with no file there, which is also what lets
    // the last one, which refuses to overwrite, start with a free name.
    for (const Case c : {Case{"new file", false, false}, Case{"replacing a file", true, false},
                         Case{"new file, never overwriting", false, true}}) {
        const std::string path = root + "/frame";
        if (c.existedBefore) files.writeData(path, "whole");
        try {
            // The data is 65536 bytes and the limit 4096, so the write can start but not finish.
            // The limit is scoped to the try block and so does not touch the setup of the next
            // case.
            ovrix::testing::FileSizeLimit full(4096);
            files.writeData(path, bytes, {.withoutOverwriting = c.withoutOverwriting});
            ADD_FAILURE() << c.name << ": the write succeeded";
        } catch (const FileError& error) {
            // The code is the one named for reading although a write failed; it stands for a file
            // that is too large in either direction.
            EXPECT_EQ(error.code(), FileErrorCode::fileReadTooLarge) << c.name;
            EXPECT_EQ(error.path(), path) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
}

TEST_F(FileManagerTest, WriteReplacesAndMoveAndReplaceItem) {
    files.writeData(root + "/f", "first");
    // The second text is shorter on purpose: if the old bytes were not cut off, the file would
    // read "2irst".
    files.writeData(root + "/f", "2");
    EXPECT_EQ(files.readText(root + "/f"), "2");

    files.moveItem(root + "/f", root + "/g");
    EXPECT_FALSE(files.fileExists(root + "/f"));
    files.writeData(root + "/h", "new");
    // The first path is the item replaced and the second its replacement, which is moved and not
    // copied: g now holds "new" and h is gone.
    files.replaceItem(root + "/g", root + "/h");
    EXPECT_EQ(files.readText(root + "/g"), "new");
    EXPECT_FALSE(files.fileExists(root + "/h"));

    std::string scratch = files.itemReplacementDirectory(root + "/g");
    // The scratch folder lies beside the item, not in the system's temporary folder, so what is
    // prepared there can normally be renamed into place without crossing file systems.
    EXPECT_EQ(std::filesystem::path(scratch).parent_path(), std::filesystem::path(root));
    struct stat info;
    ASSERT_EQ(::stat(scratch.c_str(), &info), 0);
    // Only the owner may enter the scratch folder or list it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
