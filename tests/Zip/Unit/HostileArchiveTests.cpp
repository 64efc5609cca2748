/*
 * Unpacks archives with harmful names, link targets or damaged records and checks that nothing
 * lands outside the destination. Each case in cases() lists the items to pack, an optional change
 * to the finished bytes, the expected outcome and the paths that may exist afterwards. The
 * parameterised test builds the archive, changes it, unzips it into "dest" and then compares the
 * outcome, the tree below "dest" and the folder around it. A separate test covers adding an entry
 * to an archive whose recorded directory size is wrong.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sys/stat.h>

#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::archiveOf;
using test::centralStart;
using test::describeError;
using test::Item;
using test::outcomeOf;
using test::put16;
using test::put32;
using test::TempDir;
using T = Entry::EntryType;

struct HostileCase {
    const char* name;
    std::vector<Item> items;
    // Runs on the bytes of the finished archive; null leaves them as they were packed.
    std::function<void(Data&)> mutate;
    // Either "ok" or the error as text, in the form outcomeOf gives.
    std::string expected;
    std::set<std::string> extracted;  // every path below the destination afterwards
};

// The list is built on the first call, so it is ready when the test registration below asks for
// its size during static initialisation.
const std::vector<HostileCase>& cases() {
    using platform::FileErrorCode;
    // Entries are unpacked in order, so an "ok" before a bad name shows that earlier items stay.
    // The changes use fixed ZIP offsets. In the local header at byte 0 the method is at 8, and the
    // data starts at 30 plus the name length, so at 31 for "a". In the central header the checksum
    // is at 16 and the uncompressed size at 24. A first data byte of 0xFF selects deflate's
    // reserved block type 3, which no decoder accepts. Cases that fail while reading an entry's
    // data still leave its file "a" behind.
    static const std::vector<HostileCase> all = {
        {"parent segments", {{"../evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
        {"nested parent segments", {{"ok", T::file, "x", 0100644}, {"a/../../evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {"ok"}},
        {"absolute name", {{"ok", T::file, "x", 0100644}, {"/abs/evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {"ok"}},
        {"absolute directory name", {{"/abs/", T::directory, "", 040755}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
        {"backslash root", {{"\\abs\\evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
        {"network share", {{"\\\\server\\share\\evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
        {"drive and backslash", {{"C:\\evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
        {"drive and slash", {{"c:/evil", T::file, "x", 0100644}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
        {"backslash inside a name stays a name", {{"a\\b", T::file, "x", 0100644}}, nullptr, "ok", {"a\\b"}},
        {"absolute link target", {{"l", T::symlink, "/tmp", 0120777}}, nullptr,
         describeError(ArchiveError::invalidEntryPath), {}},
        {"link target climbing out", {{"d/l", T::symlink, "../../outside", 0120777}}, nullptr,
         describeError(ArchiveError::invalidEntryPath), {}},
        {"file through a link",
         {{"sub/", T::directory, "", 040755}, {"l", T::symlink, "sub", 0120777}, {"l/x", T::file, "x", 0100644}},
         nullptr, describeError(FileErrorCode::fileReadInvalidFileName), {"sub", "l"}},
        {"directory through a link", {{"d", T::symlink, ".", 0120777}, {"d/", T::directory, "", 040700}}, nullptr,
         describeError(FileErrorCode::fileReadInvalidFileName), {"d"}},
        {"link over an extracted link",
         {{"l", T::symlink, "a", 0120777}, {"l", T::symlink, "b", 0120777}}, nullptr,
         describeError(FileErrorCode::fileWriteFileExists), {"l"}},
        {"set-user-ID bit dropped", {{"s", T::file, "x", 0104755}}, nullptr, "ok", {"s"}},
        {"destination's own attributes kept", {{"./", T::directory, "", 040000}}, nullptr, "ok", {}},
        {"truncated archive", {{"a", T::file, "hello", 0100644}},
         [](Data& d) { d.resize(d.size() / 2); }, describeError(ArchiveError::unreadableArchive), {}},
        {"wrong checksum", {{"a", T::file, "hello", 0100644}},
         [](Data& d) { d[centralStart(d) + 16] ^= 0xFF; }, describeError(ArchiveError::invalidCRC32), {"a"}},
        {"corrupt deflate data", {{"a", T::file, std::string(2000, 'q'), 0100644, CompressionMethod::deflate}},
         [](Data& d) { d[31] = 0xFF; d[32] = 0xFF; }, "CompressionError:corrupted compressed data", {"a"}},
        {"unknown method", {{"a", T::file, "hello", 0100644}}, [](Data& d) { put16(d, 8, 12); },
         describeError(ArchiveError::invalidCompressionMethod), {"a"}},
        {"stored size past the end", {{"a", T::file, "hello", 0100644}},
         [](Data& d) { put32(d, centralStart(d) + 24, 0x7FFFFFF0); }, "DataError:unreadable file", {"a"}},
        {"NUL in a name",
         {{"a_b", T::file, "x", 0100644}},
         [](Data& d) {
             // Clears the entry's flags, among them the one that marks the name as UTF-8.
             put16(d, centralStart(d) + 8, 0);
             // The central header is 46 bytes long, so 47 is the second character of the name and
             // "a_b" becomes "a", NUL, "b". A C path would end at the NUL and name the file "a".
             // The copy in the local header stays unchanged.
             d[centralStart(d) + 47] = 0;
         },
         describeError(FileErrorCode::fileReadInvalidFileName), {}},
    };
    return all;
}

// The parameter is an index into cases().
class HostileArchiveTests : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostileArchiveTests, isRefusedOrContainedAndWritesNothingOutside) {
    const HostileCase& c = cases()[GetParam()];
    TempDir dir;
    // This is where the link target "../../outside" leads from "dest/d/l". It must exist, so that
    // anything written through such a link would succeed and be seen.
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directories(dir / "dest");
    // Differs from the default of 0755 and from the 040000 of the "./" entry, so the check at the
    // end notices if the unzipping changed the destination's own mode.
    chmod((dir / "dest").c_str(), 0750);
    Data bytes = archiveOf(c.items);
    if (c.mutate) c.mutate(bytes);
    test::writeFile(dir / "archive.zip", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(outcomeOf([&] { FileManager::unzipItem(dir.url("archive.zip"), dir.url("dest")); }), c.expected)
        << c.name;
    std::set<std::string> extracted;
    // The iterator does not descend into links to directories. In "file through a link" a file
    // that got through would appear as "sub/x".
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir / "dest")) {
        extracted.insert(item.path().lexically_relative(dir / "dest").string());
    }
    EXPECT_EQ(extracted, c.extracted) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "outside")) << c.name;
    std::set<std::string> top;
    // Catches what escapes by one level: "../evil" would be created beside "dest", where neither
    // check above looks.
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) top.insert(item.path().filename());
    EXPECT_EQ(top, (std::set<std::string>{"archive.zip", "dest", "outside"})) << c.name;
    struct stat destination {};
    stat((dir / "dest").c_str(), &destination);
    EXPECT_EQ(destination.st_mode & 07777, 0750u) << c.name;
    // The entry records 04755; the file must keep the 0755 and lose the set-user-ID bit.
    if (std::string(c.name) == "set-user-ID bit dropped") {
        struct stat status {};
        stat((dir / "dest/s").c_str(), &status);
        EXPECT_EQ(status.st_mode & 07777, 0755u);
    }
}

// The range leaves out its end, so the indexes run from 0 to size - 1.
INSTANTIATE_TEST_SUITE_P(Cases, HostileArchiveTests, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& info) {
                             std::string name = cases()[info.param].name;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must be unique. "set-user-ID bit dropped" becomes
                             // "set_user_ID_bit_dropped".
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(HostileArchiveTests, aRecordedDirectoryLargerThanTheFileFailsBeforeAnythingIsRead) {
    Data bytes = archiveOf({{"a", T::file, "x", 0100644}});
    // Without a comment the end record is the last 22 bytes, and the directory size sits 12 bytes
    // into it. The new value is close to 2 GiB, far more than the archive holds.
    put32(bytes, bytes.size() - 22 + 12, 0x7FFFFFFF);
    auto archive = Archive::make(bytes, Archive::AccessMode::update);
    // Opening succeeds, so it is adding an entry that has to notice the size.
    ASSERT_TRUE(archive);
    const Data before = *archive->data();
    EXPECT_EQ(outcomeOf([&] {
                  archive->addEntry("b", T::file, 0, platform::Date(), std::nullopt, CompressionMethod::none,
                                    defaultWriteChunkSize, nullptr, [](std::int64_t, std::int64_t) { return Data(); });
              }),
              describeError(ArchiveError::invalidCentralDirectorySize));
    // A refused addition must leave the archive's bytes exactly as they were.
    EXPECT_EQ(*archive->data(), before);
}

}  // namespace
}  // namespace ovrix
