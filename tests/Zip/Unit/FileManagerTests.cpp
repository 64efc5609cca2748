/*
 * Packs small trees into archives, unpacks them again and checks the names, attributes, errors and
 * leftovers on disk. The ZipItemTests fixture builds a fresh tree D for each test; the tests zip
 * it, then list the entries through namesIn or compare the unpacked items with what was set up.
 * The failure tests look at both the error and the state of the destination. The FileManagerTests
 * call the helpers for modes, links, attributes and path containment directly. The destination
 * hook is static state shared between tests, so the test that sets it must also clear it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"
#include "tests/Zip/ZipTestSupport.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

namespace ovrix {
namespace {

using test::errorOf;
using test::readFile;
using test::TempDir;
using test::writeFile;
using platform::FileErrorCode;

// Names come in the archive's own order. An archive that cannot be opened gives an empty list, the
// same as an archive without entries, so tests that must tell the two apart open it themselves.
std::vector<std::string> namesIn(const platform::URL& url) {
    auto archive = Archive::make(url, Archive::AccessMode::read);
    std::vector<std::string> names;
    if (!archive) return names;
    for (const Entry& entry : *archive) names.push_back(entry.path());
    return names;
}

std::optional<FileErrorCode> fileErrorOf(const std::function<void()>& body) {
    return errorOf<FileErrorCode>(body);
}

// Uses lstat so that a link reports its own type and not its target's. The zeroed status makes a
// missing item give mode 0.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode;
}

class ZipItemTests : public ::testing::Test {
protected:
    void SetUp() override {
        // Both files hold 6 bytes, a size the progress test counts on.
        writeFile(dir / "D/F", "file F");
        writeFile(dir / "D/S/G", "file G");
    }
    TempDir dir;
};

TEST_F(ZipItemTests, namesEntriesRelativeToTheFolderOrItsParent) {
    FileManager::zipItem(dir.url("D"), dir.url("without.zip"), false);
    // Without the parent, names start below D and D gets no entry of its own.
    EXPECT_EQ(namesIn(dir.url("without.zip")), (std::vector<std::string>{"F", "S/", "S/G"}));
    FileManager::zipItem(dir.url("D"), dir.url("with.zip"), true);
    // With the parent kept, D gets its own entry, which comes after everything inside it.
    EXPECT_EQ(namesIn(dir.url("with.zip")), (std::vector<std::string>{"D/F", "D/S/", "D/S/G", "D/"}));
    FileManager::zipItem(dir.url("D/F"), dir.url("file.zip"), true);
    // A single file is named by its last component even when the parent is asked for.
    EXPECT_EQ(namesIn(dir.url("file.zip")), (std::vector<std::string>{"F"}));
    std::filesystem::create_directory(dir / "E");
    FileManager::zipItem(dir.url("E"), dir.url("empty.zip"), false);
    // 22 bytes is the ZIP end record without a comment, so the archive holds no entry at all.
    EXPECT_EQ(readFile(dir / "empty.zip").size(), 22u);
}

TEST_F(ZipItemTests, refusesMissingSourcesAndExistingDestinations) {
    writeFile(dir / "taken.zip", "keep");
    EXPECT_EQ(fileErrorOf([&] { FileManager::zipItem(dir.url("D"), dir.url("taken.zip")); }),
              FileErrorCode::fileWriteFileExists);
    EXPECT_EQ(readFile(dir / "taken.zip"), "keep");
    EXPECT_EQ(fileErrorOf([&] { FileManager::zipItem(dir.url("nothing"), dir.url("new.zip")); }),
              FileErrorCode::fileReadNoSuchFile);
    // The source is found missing before anything is created at the destination.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.zip"));
    try {
        FileManager::zipItem(dir.url("D"), dir.url("taken.zip"));
    } catch (const platform::FileError& error) {
        // The error carries the path of the destination, not that of the source.
        EXPECT_EQ(error.path(), dir / "taken.zip");
    }
}

// A zipping that fails leaves the archive at the destination as far as it got: readable, with the
// entries added before the failure and none for the item that failed. The failure comes before any
// entry, or after some.
TEST_F(ZipItemTests, aFailedZippingLeavesThePartialArchive) {
    struct Case {
        const char* name;
        const char* failedItem;
        // Puts the item that cannot be packed into an otherwise good folder.
        std::function<void(const std::filesystem::path& folder)> spoil;
    };
    const std::vector<Case> cases = {
        {"a name that is not UTF-8", "bad\xff\xfename",
         [](const auto& folder) { writeFile(folder / "bad\xff\xfename", "x"); }},
        {"an item that is neither a file, a directory nor a link", "pipe",
         [](const auto& folder) { ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = dir / c.name;
        // Two good files stand beside the bad item, so the archive may hold some entries by the
        // time the failure comes. Which ones is left open, as the checks below go by the names
        // actually found.
        writeFile(folder / "F", "file F");
        writeFile(folder / "S/G", "file G");
        c.spoil(folder);
        const auto archive = dir.url(std::string(c.name) + ".zip");
        EXPECT_ANY_THROW(FileManager::zipItem(platform::URL::fileURL(folder.string(), true), archive, false));
        ASSERT_NE(Archive::make(archive, Archive::AccessMode::read), nullptr);
        const std::vector<std::string> names = namesIn(archive);
        EXPECT_EQ(std::count(names.begin(), names.end(), c.failedItem), 0);
        const auto out = dir.url(std::string(c.name) + " unzipped");
        EXPECT_NO_THROW(FileManager::unzipItem(archive, out));
        // Every listed entry must also unpack, so an entry whose data was cut off by the failure
        // would be noticed. Directory names end in a slash and are looked up the same way.
        for (const std::string& name : names) EXPECT_TRUE(std::filesystem::exists(out.path() + "/" + name)) << name;
    }
}

// Another process may make the destination after zipItem found it free: the zipping then fails, and
// the other's file stays as it was.
TEST_F(ZipItemTests, aDestinationMadeByAnotherAfterTheCheckIsLeftAlone) {
    // The hook outlives the call that sets it. Clearing it in the destructor keeps it from
    // planting files in later tests, also when this test is left early by an exception.
    struct HookGuard {
        HookGuard() {
            FileManager::setDestinationCheckedHook([](const platform::URL& destination) {
                writeFile(destination.path(), "theirs");
            });
        }
        ~HookGuard() { FileManager::setDestinationCheckedHook(nullptr); }
    } guard;
    // The error shows which step refused. A destination found by the first check gives
    // fileWriteFileExists, as in the test above; here that check had passed, and creating the
    // archive is what failed.
    EXPECT_EQ(errorOf<ArchiveError>([&] { FileManager::zipItem(dir.url("D"), dir.url("raced.zip"), false); }),
              ArchiveError::unwritableArchive);
    EXPECT_EQ(readFile(dir / "raced.zip"), "theirs");
}

// An archive that cannot be created is unwritable for the reason the system gave, and nothing of it
// is left.
TEST_F(ZipItemTests, anArchiveThatCannotBeCreatedSaysWhy) {
    // A regular file used as a path component, which makes the system answer "Not a directory".
    writeFile(dir / "plain", "a file");
    struct Case {
        const char* name;
        std::string destination;
        // In bytes; nullopt runs the case without a limit. The 16 used below is less than the 22
        // bytes of even an empty archive's end record, so no complete archive fits.
        std::optional<rlim_t> sizeLimit;
        const char* reason;
    };
    const Case cases[] = {
        {"a missing folder", "missing/a.zip", std::nullopt, "No such file or directory"},
        {"a file for a folder", "plain/a.zip", std::nullopt, "Not a directory"},
        {"a file-size limit", "limited.zip", 16, "File too large"},
    };
    for (const auto& c : cases) {
        std::string message;
        {
            // The block bounds the lifetime of the limit: it is destroyed before the expectations
            // below run.
            std::optional<testing::FileSizeLimit> limit;
            if (c.sizeLimit) limit.emplace(*c.sizeLimit);
            try {
                FileManager::zipItem(dir.url("D"), dir.url(c.destination), false);
                ADD_FAILURE() << c.name << ": zipped";
            } catch (const platform::TypedError<ArchiveError>& error) {
                EXPECT_EQ(error.code(), ArchiveError::unwritableArchive) << c.name;
                // The text is copied out, because the error object is gone once the handler ends.
                message = error.what();
            }
        }
        EXPECT_EQ(message, std::string("unwritable archive: ") + c.reason) << c.name;
        // For the size limit this shows that a file already begun is taken away again.
        EXPECT_FALSE(std::filesystem::exists(dir / c.destination)) << c.name;
    }
}

TEST_F(ZipItemTests, progressCountsBytesAndDirectories) {
    auto progress = platform::Progress::withTotalUnitCount(0);
    FileManager::zipItem(dir.url("D"), dir.url("a.zip"), true, CompressionMethod::none, progress);
    // In entry order: 6 bytes of F, 1 for the directory S, 6 bytes of G and 1 for D itself.
    // Directories count as one unit, so they too move the progress.
    EXPECT_EQ(progress->totalUnitCount(), 6 + 1 + 6 + 1);
    EXPECT_EQ(progress->completedUnitCount(), progress->totalUnitCount());
}

TEST_F(ZipItemTests, unzippingRestoresContentModesLinksAndDates) {
    // Both modes differ from the defaults of 0644 and 0755, so a mode that was lost on the way
    // cannot pass as restored.
    chmod((dir / "D/F").c_str(), 0600);
    chmod((dir / "D/S").c_str(), 0750);
    symlink("S/G", (dir / "D/link").c_str());
    // Access time first, then modification time. They are set after F was written, since writing
    // would move the modification time again.
    const timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
    utimes((dir / "D/F").c_str(), times);
    for (CompressionMethod method : {CompressionMethod::none, CompressionMethod::deflate}) {
        const std::string name = method == CompressionMethod::none ? "stored" : "deflated";
        FileManager::zipItem(dir.url("D"), dir.url(name + ".zip"), false, method);
        auto progress = platform::Progress::withTotalUnitCount(0);
        FileManager::unzipItem(dir.url(name + ".zip"), dir.url(name), false, progress);
        EXPECT_EQ(readFile(dir / (name + "/F")), "file F");
        EXPECT_EQ(readFile(dir / (name + "/S/G")), "file G");
        // The mask drops the file type bits and keeps the permissions with the set-ID and sticky
        // bits.
        EXPECT_EQ(modeOf(dir / (name + "/F")) & 07777, 0600u);
        EXPECT_EQ(modeOf(dir / (name + "/S")) & 07777, 0750u);
        // Checked with lstat's mode: a link unpacked as a copy of its target would have the same
        // readable content and go unnoticed otherwise.
        EXPECT_TRUE(S_ISLNK(modeOf(dir / (name + "/link"))));
        EXPECT_EQ(std::filesystem::read_symlink(dir / (name + "/link")), "S/G");
        struct stat status {};
        stat((dir / (name + "/F")).c_str(), &status);
        EXPECT_EQ(status.st_mtime, 1600000000);
        EXPECT_EQ(progress->completedUnitCount(), progress->totalUnitCount());
    }
}

// Memory that runs out at any allocation of an unzipping is running out, whatever it was reading: never
// a record taken for unreadable, nor an archive for damaged.
TEST_F(ZipItemTests, unzippingThatRunsOutOfMemoryAnywhereSaysSo) {
    // The archive is made outside the failing part, so the failures strike the unzipping alone.
    // Clearing "out" takes away what an earlier attempt unpacked, which would otherwise stand in
    // the way of the next.
    FileManager::zipItem(dir.url("D"), dir.url("a.zip"), false);
    ovrix::testing::failEachAllocation([&] { std::filesystem::remove_all(dir / "out"); },
                                       [&] { FileManager::unzipItem(dir.url("a.zip"), dir.url("out")); }, [](long) {});
}

TEST(FileManagerTests, permissionsReadBackFromExternalAttributes) {
    using OS = Entry::OSType;
    using T = Entry::EntryType;
    // The upper 16 bits hold the Unix mode. From 0100600 the type bits are dropped and 0600
    // remains.
    EXPECT_EQ(FileManager::permissions(0100600u << 16, OS::unix, T::file), 0600);
    // The set-user-ID bit is still reported here; unzipping is what drops it.
    EXPECT_EQ(FileManager::permissions(0104755u << 16, OS::osx, T::file), 04755);
    // No permission bits recorded means the default for the type, 0644 for a file. The directory
    // below has type bits but no permissions and gets 0755.
    EXPECT_EQ(FileManager::permissions(0, OS::unix, T::file), 0644);
    EXPECT_EQ(FileManager::permissions(0040000u << 16, OS::unix, T::directory), 0755);
    // The same upper bits are ignored when the entry comes from a system whose attributes are not
    // Unix modes, so the defaults apply.
    EXPECT_EQ(FileManager::permissions(0100600u << 16, OS::msdos, T::file), 0644);
    EXPECT_EQ(FileManager::permissions(0100600u << 16, OS::unused, T::directory), 0755);
    // 0644 with the regular file type is 0100644, or 0x81A4, moved up by 16 bits.
    EXPECT_EQ(FileManager::externalFileAttributesForEntry(T::file, 0644), 0x81A40000u);
    // The mode already carries the directory type; it is not added twice, and 040755 gives 0x41ED.
    EXPECT_EQ(FileManager::externalFileAttributesForEntry(T::directory, 040755), 0x41ED0000u);
    EXPECT_EQ(FileManager::externalFileAttributesForEntry(T::symlink, 0755), 0xA1ED0000u);
    // A character device's type bits never leak into the recorded type.
    EXPECT_EQ(FileManager::externalFileAttributesForEntry(T::file, S_IFCHR | 0644), 0x81A40000u);
    // An error number the system does not define still gives an error, with code 1.
    EXPECT_EQ(FileManager::posixError(99999, "/x").code(), 1);
}

TEST(FileManagerTests, linksAreReadAsLinks) {
    TempDir dir;
    writeFile(dir / "target.txt", "0123456789abc");
    symlink("target.txt", (dir / "link").c_str());
    EXPECT_EQ(FileManager::typeForItem(dir.url("link")), Entry::EntryType::symlink);
    // The size of a link is the length of its target path: "target.txt" has 10 characters, while
    // the file it points to has 13 bytes.
    EXPECT_EQ(FileManager::fileSizeForItem(dir.url("link")), 10);
    EXPECT_TRUE(S_ISLNK(FileManager::permissionsForItem(dir.url("link"))));
    symlink("missing", (dir / "dangling").c_str());
    // A link whose target is missing still occupies its name, so it counts as existing.
    EXPECT_TRUE(FileManager::itemExists(dir.url("dangling")));
    EXPECT_EQ(fileErrorOf([&] { FileManager::typeForItem(dir.url("none")); }), FileErrorCode::fileReadNoSuchFile);
}

TEST(FileManagerTests, symlinkAttributesChangeTheLinkItself) {
    TempDir dir;
    writeFile(dir / "target", "t");
    symlink("target", (dir / "link").c_str());
    struct stat before {};
    stat((dir / "target").c_str(), &before);
    // Permissions and date are given together. The target's date is read before and after, because
    // a call that followed the link would change the target and leave the link as it was.
    FileManager::setAttributes({0644, platform::Date::fromTimeIntervalSince1970(1500000000)}, dir.url("link"), false);
    struct stat link {};
    lstat((dir / "link").c_str(), &link);
    EXPECT_EQ(link.st_mtime, 1500000000);
    struct stat after {};
    stat((dir / "target").c_str(), &after);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    // Permissions are required: leaving them out is an error and no default is put in.
    EXPECT_EQ(errorOf<EntryError>([&] { FileManager::setAttributes({std::nullopt, {}}, dir.url("link"), false); }),
              EntryError::missingPermissionsAttributeError);
}

TEST(FileManagerTests, containmentIsTextual) {
    const auto base = platform::URL::fileURL("/dest", true);
    // The paths need not exist. "/dest/a/../b" comes down to "/dest/b" and is inside, while
    // "/dest/../x" comes down to "/x".
    EXPECT_TRUE(isContained(platform::URL::fileURL("/dest/a/../b"), base));
    EXPECT_FALSE(isContained(platform::URL::fileURL("/dest/../x"), base));
    // Shares the leading characters "/dest" but not the whole component, so a plain prefix
    // comparison would wrongly accept it.
    EXPECT_FALSE(isContained(platform::URL::fileURL("/destination/x"), base));
}

TEST(FileManagerTests, replacementDirectoryForMemoryArchivesIsNotCreated) {
    auto archive = Archive::make(Data(), Archive::AccessMode::create);
    // Each call gives another URL, so two replacements under way at once do not share a directory.
    const platform::URL first = temporaryReplacementDirectoryURL(*archive);
    EXPECT_FALSE(std::filesystem::exists(first.path()));
    EXPECT_NE(first, temporaryReplacementDirectoryURL(*archive));
}

}  // namespace
}  // namespace ovrix
