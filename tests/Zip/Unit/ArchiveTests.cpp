/*
 * Exercises the archive on disk and in memory: creating, opening, adding, reading back, removing,
 * cancelling and the switch to ZIP64. Small helpers add an entry from a string and read one back
 * as a string, and errorOf gives the error a call threw. The expected offsets follow from the ZIP
 * layout: a local header takes 30 bytes plus the name, a directory record 46 plus the name, and an
 * end record without a comment 22. Tests of failed changes compare the whole file before and
 * after.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::bytesOf;
using test::errorOf;
using test::readFile;
using test::TempDir;
using test::writeFile;
using AccessMode = Archive::AccessMode;

const platform::Date someDate = platform::Date::fromTimeIntervalSince1970(1686839447);  // 2023-06-15 14:30:47

// The provider keeps its own copy of the bytes, so it may be given a temporary, as addBytes does.
// The range asked for must lie within them; nothing is checked here.
Data::Provider over(const Data& bytes) {
    return [bytes](std::int64_t position, std::int64_t count) {
        return Data(bytes.begin() + position, bytes.begin() + position + count);
    };
}

// Adds a regular file with the fixed date and mode 0644, so that the bytes written do not depend
// on when the test runs.
void addBytes(Archive& archive, const std::string& path, const std::string& content,
              CompressionMethod method = CompressionMethod::none, Archive::ProgressPtr progress = nullptr,
              std::int64_t bufferSize = defaultWriteChunkSize) {
    archive.addEntry(path, Entry::EntryType::file, static_cast<std::int64_t>(content.size()), someDate, 0100644,
                     method, bufferSize, std::move(progress), over(bytesOf(content)));
}

std::string contentOf(Archive& archive, const Entry& entry) {
    std::string out;
    archive.extract(entry, [&](std::span<const std::uint8_t> chunk) { out.append(chunk.begin(), chunk.end()); });
    return out;
}

TEST(ArchiveTests, createWritesAnEmptyEndRecordAndRefusesAnExistingFile) {
    TempDir dir;
    auto archive = Archive::make(dir.url("a.zip"), AccessMode::create);
    ASSERT_TRUE(archive);
    // The smallest archive is the end record alone: a 4-byte signature and 18 zero bytes, 22 in
    // all.
    EXPECT_EQ(readFile(dir / "a.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_EQ(archive->begin(), std::default_sentinel);
    writeFile(dir / "taken.zip", "keep");
    EXPECT_FALSE(Archive::make(dir.url("taken.zip"), AccessMode::create));
    EXPECT_EQ(readFile(dir / "taken.zip"), "keep");
}

TEST(ArchiveTests, openingFailsOnFilesThatAreNoArchive) {
    TempDir dir;
    // One byte less than the smallest end record.
    writeFile(dir / "short", std::string(21, 'x'));
    writeFile(dir / "plain", std::string(5000, 'x'));
    // The record announces a comment of 9 bytes but only 3 follow, so it does not fit the file and
    // must not be taken for an end record.
    writeFile(dir / "comment", std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\x09\x00" + "abc");
    for (const char* name : {"short", "plain", "missing", "comment"}) {
        EXPECT_FALSE(Archive::make(dir.url(name), AccessMode::read)) << name;
        EXPECT_FALSE(Archive::make(dir.url(name), AccessMode::update)) << name;
    }
}

// The layout is 30 + 5 + 5 = 40 bytes for the header, name and content, then 46 + 5 = 51 for the
// directory record, then 22 for the end record. The directory therefore starts at 40, the end
// record at 91, and the file has 113 bytes.
TEST(ArchiveTests, addingHelloGivesTheExpectedBytes) {
    TempDir dir;
    auto archive = Archive::make(dir.url("a.zip"), AccessMode::create);
    addBytes(*archive, "a.txt", "hello");
    archive.reset();
    const Data bytes = bytesOf(readFile(dir / "a.zip"));
    ASSERT_EQ(bytes.size(), 113u);
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(0), 0x04034b50u);
    EXPECT_EQ(bytes.scanValue<std::uint16_t>(4), 20);
    // Bit 11 of the flags marks the name as UTF-8.
    EXPECT_EQ(bytes.scanValue<std::uint16_t>(6), 0x0800);
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(14), 0x3610A686u);
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(18), 5u);
    // The entry is stored, so the compressed and uncompressed sizes are equal.
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(22), 5u);
    EXPECT_EQ(std::string(bytes.begin() + 35, bytes.begin() + 40), "hello");
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(40), 0x02014b50u);
    // The high byte 3 names Unix as the maker, which gives the file mode in the external
    // attributes its meaning.
    EXPECT_EQ(bytes.scanValue<std::uint16_t>(44), 0x0315);
    // The upper 16 bits hold the Unix mode: octal 0100644 is 0x81A4.
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(40 + 38), 0x81A40000u);
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(40 + 42), 0u);
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(91), 0x06054b50u);
    EXPECT_EQ(bytes.scanValue<std::uint16_t>(91 + 10), 1);
    // The end record gives the directory's size and then its start, 51 and 40 as worked out above.
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(91 + 12), 51u);
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(91 + 16), 40u);
}

TEST(ArchiveTests, entriesReadBackStoredAndDeflatedInOrder) {
    TempDir dir;
    auto archive = Archive::make(dir.url("a.zip"), AccessMode::create);
    // A long run of one letter packs so well that a compressed size under 1000 proves that deflate
    // was really used.
    const std::string big(100000, 'z');
    addBytes(*archive, "one.txt", "first");
    addBytes(*archive, "two.bin", big, CompressionMethod::deflate);
    addBytes(*archive, "empty", "");
    archive.reset();
    auto reader = Archive::make(dir.url("a.zip"), AccessMode::read);
    ASSERT_TRUE(reader);
    std::vector<std::string> names;
    for (const Entry& entry : *reader) names.push_back(entry.path());
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.bin", "empty"}));
    const auto second = (*reader)["two.bin"];
    ASSERT_TRUE(second);
    // The first entry takes 30 bytes of header, 7 of name and 5 of content, so the second starts
    // at 42.
    EXPECT_EQ(second->centralDirectoryStructure.relativeOffsetOfLocalHeader, 30u + 7 + 5);
    EXPECT_LT(second->compressedSize(), 1000u);
    EXPECT_EQ(contentOf(*reader, *second), big);
    EXPECT_EQ(contentOf(*reader, *(*reader)["one.txt"]), "first");
    EXPECT_EQ(contentOf(*reader, *(*reader)["empty"]), "");
    EXPECT_FALSE((*reader)["three"]);
    // An archive opened for reading finds and extracts entries but refuses to add any.
    EXPECT_EQ(errorOf<ArchiveError>([&] { addBytes(*reader, "x", "y"); }), ArchiveError::unwritableArchive);
}

TEST(ArchiveTests, lookupComparesCanonicallyEquivalentText) {
    auto archive = Archive::make(Data(), AccessMode::create);
    // The name is stored as e followed by a combining accent and looked up with the single
    // character U+00E9. The bytes differ, so a plain comparison would miss it.
    addBytes(*archive, "cafe\u0301", "x");  // decomposed é
    EXPECT_TRUE((*archive)["caf\u00e9"]);
}

TEST(ArchiveTests, aCancelledAddLeavesTheArchiveByteForByte) {
    TempDir dir;
    auto archive = Archive::make(dir.url("a.zip"), AccessMode::create);
    addBytes(*archive, "keep.txt", "kept");
    const std::string before = readFile(dir / "a.zip");
    auto progress = platform::Progress::withTotalUnitCount(0);
    // Cancelled before the add begins, so the add must notice it by itself and undo whatever it
    // has written.
    progress->cancel();
    EXPECT_EQ(errorOf<ArchiveError>([&] { addBytes(*archive, "more.txt", "more data", CompressionMethod::none, progress); }),
              ArchiveError::cancelledOperation);
    EXPECT_EQ(readFile(dir / "a.zip"), before);
    // The archive must stay usable after the rollback, not merely unchanged.
    addBytes(*archive, "after.txt", "ok");
    EXPECT_EQ(contentOf(*archive, *(*archive)["after.txt"]), "ok");
}

TEST(ArchiveTests, anyFailedAddRollsBack) {
    TempDir dir;
    auto archive = Archive::make(dir.url("a.zip"), AccessMode::create);
    addBytes(*archive, "keep.txt", "kept");
    const std::string before = readFile(dir / "a.zip");
    // A provider that delivers fewer bytes than declared (a file that shrank while it was read).
    EXPECT_EQ(errorOf<ArchiveError>([&] {
                  // Ten bytes are declared and up to 4 asked for at a time, but the provider hands
                  // over one byte per call.
                  archive->addEntry("short", Entry::EntryType::file, 10, someDate, std::nullopt,
                                    CompressionMethod::none, 4, nullptr,
                                    [](std::int64_t, std::int64_t) { return Data(1, 1); });
              }),
              ArchiveError::invalidEntrySize);
    EXPECT_EQ(readFile(dir / "a.zip"), before);
    // An exception from the provider reaches the caller with its own type, and the file is still
    // restored.
    EXPECT_THROW(archive->addEntry("failing", Entry::EntryType::file, 10, someDate, std::nullopt,
                                   CompressionMethod::deflate, 4, nullptr,
                                   [](std::int64_t, std::int64_t) -> Data { throw std::runtime_error("io"); }),
                 std::runtime_error);
    EXPECT_EQ(readFile(dir / "a.zip"), before);
    // A buffer size of zero could never move any data forward, so it is refused with an error of
    // its own.
    EXPECT_EQ(errorOf<ArchiveError>([&] { addBytes(*archive, "x", "y", CompressionMethod::none, nullptr, 0); }),
              ArchiveError::invalidBufferSize);
}

TEST(ArchiveTests, progressCountsTheBytesOfEachChunk) {
    auto archive = Archive::make(Data(), AccessMode::create);
    auto progress = platform::Progress::withTotalUnitCount(0);
    std::vector<std::int64_t> completed;
    std::vector<std::int64_t> requests;
    const Data source(40000, 3);
    // 40000 bytes in chunks of 16384 make two full requests and a last one of 7232.
    archive->addEntry("p", Entry::EntryType::file, 40000, someDate, std::nullopt, CompressionMethod::none, 16384,
                      progress, [&](std::int64_t position, std::int64_t count) {
                          requests.push_back(count);
                          // Progress is read when the next chunk is requested, which shows the
                          // count after the previous one. The first request has nothing before it,
                          // and the last chunk is read after the add returns.
                          if (position > 0) completed.push_back(progress->completedUnitCount());
                          return Data(source.begin() + position, source.begin() + position + count);
                      });
    completed.push_back(progress->completedUnitCount());
    EXPECT_EQ(requests, (std::vector<std::int64_t>{16384, 16384, 7232}));
    EXPECT_EQ(completed, (std::vector<std::int64_t>{16384, 32768, 40000}));
    // The total began at 0, so the add itself must have raised it by the entry's size.
    EXPECT_EQ(progress->totalUnitCount(), 40000);
}

TEST(ArchiveTests, directoriesAndLinksFromProviders) {
    auto archive = Archive::make(Data(), AccessMode::create);
    // Deflate is requested, yet the method expected below is 0, stored, since a directory has no
    // content to pack.
    archive->addEntry("docs/", Entry::EntryType::directory, 0, someDate, 040755, CompressionMethod::deflate,
                      defaultWriteChunkSize, nullptr, [](std::int64_t, std::int64_t) { return Data(); });
    archive->addEntry("link", Entry::EntryType::symlink, 10, someDate, 0120777, CompressionMethod::none,
                      defaultWriteChunkSize, nullptr, over(bytesOf("target.txt")));
    const auto docs = (*archive)["docs/"];
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->type(), Entry::EntryType::directory);
    EXPECT_EQ(docs->localFileHeader.compressionMethod, 0);
    // Octal 040755 is 0x41ED, placed in the upper 16 bits.
    EXPECT_EQ(docs->centralDirectoryStructure.externalFileAttributes, 0x41ED0000u);
    const auto link = (*archive)["link"];
    ASSERT_TRUE(link);
    EXPECT_EQ(link->type(), Entry::EntryType::symlink);
    // A link's content is the path it points to, so its checksum is taken over that text.
    EXPECT_EQ(link->checksum(), bytesOf("target.txt").crc32(0));
    EXPECT_EQ(contentOf(*archive, *link), "target.txt");
}

TEST(ArchiveTests, removingEntriesRebasesTheOthers) {
    // The same steps run against a file and against memory, and must give the same offsets and
    // counts.
    for (bool inMemory : {false, true}) {
        TempDir dir;
        auto archive = inMemory ? Archive::make(Data(), AccessMode::create)
                                : Archive::make(dir.url("a.zip"), AccessMode::create);
        addBytes(*archive, "A", "aaaa");
        addBytes(*archive, "B", "bbbbbb");
        addBytes(*archive, "C", "c");
        const std::uint64_t sizeBefore = archive->sizeOfCentralDirectory();
        archive->remove(*(*archive)["A"]);
        EXPECT_EQ(archive->totalNumberOfEntriesInCentralDirectory(), 2u);
        // A directory record for a one-letter name takes 46 + 1 = 47 bytes.
        EXPECT_EQ(archive->sizeOfCentralDirectory(), sizeBefore - 47);
        // B moves to the front once A's 35 bytes are gone. Its own header, name and content take
        // 31 + 6 = 37 bytes, which is where C must now start.
        EXPECT_EQ((*archive)["B"]->centralDirectoryStructure.relativeOffsetOfLocalHeader, 0u);
        EXPECT_EQ((*archive)["C"]->centralDirectoryStructure.relativeOffsetOfLocalHeader, 31u + 6);
        EXPECT_EQ(contentOf(*archive, *(*archive)["C"]), "c");
        // The last entry goes before the first, so both ends are covered. Each entry is looked up
        // anew, because the removal before it may have moved the offsets.
        archive->remove(*(*archive)["C"]);
        archive->remove(*(*archive)["B"]);
        EXPECT_EQ(archive->totalNumberOfEntriesInCentralDirectory(), 0u);
        if (inMemory) {
            // With no entries left, only the 22-byte end record remains.
            EXPECT_EQ(archive->data()->size(), 22u);
            EXPECT_TRUE(archive->isMemoryArchive());
        } else {
            EXPECT_EQ(readFile(dir / "a.zip").size(), 22u);
            // The archive must be the only file in the folder, so the removal leaves no temporary
            // file behind.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        }
    }
}

TEST(ArchiveTests, aCancelledRemovalLeavesTheArchive) {
    TempDir dir;
    auto archive = Archive::make(dir.url("a.zip"), AccessMode::create);
    addBytes(*archive, "A", "aaaa");
    addBytes(*archive, "B", "bbbb");
    const std::string before = readFile(dir / "a.zip");
    auto progress = platform::Progress::withTotalUnitCount(0);
    progress->cancel();
    EXPECT_EQ(errorOf<ArchiveError>([&] { archive->remove(*(*archive)["A"], defaultReadChunkSize, progress); }),
              ArchiveError::cancelledOperation);
    EXPECT_EQ(readFile(dir / "a.zip"), before);
    // A cancelled removal must clear away its temporary files as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    auto reader = Archive::make(dir.url("a.zip"), AccessMode::read);
    EXPECT_EQ(errorOf<ArchiveError>([&] { reader->remove(*(*reader)["A"]); }), ArchiveError::unwritableArchive);
}

TEST(ArchiveTests, endRecordsSwitchToZIP64AtTheEntryLimit) {
    auto archive = Archive::make(Data(), AccessMode::create);
    // Start from a recorded count just below the limit without writing that many entries.
    Data bytes = *archive->data();
    // Bytes 8 to 11 of the end record hold the entry count twice, as 16-bit numbers with the low
    // byte first. FD FF reads as 0xFFFD, 65533, so two more entries reach 65535.
    bytes[8] = bytes[10] = 0xFD;
    bytes[9] = bytes[11] = 0xFF;
    archive = Archive::make(bytes, AccessMode::update);
    addBytes(*archive, "a", "1");
    EXPECT_EQ(archive->endOfCentralDirectoryRecord().totalNumberOfEntriesInCentralDirectory, 65534);
    // 65534 still fits the 16-bit field, so no ZIP64 record is written yet.
    EXPECT_FALSE(archive->zip64EndOfCentralDirectory());
    addBytes(*archive, "b", "2");
    // 0xFFFF in this field no longer counts entries but sends readers to the ZIP64 record, which
    // holds the real number. That is why the switch comes at 65535 itself and not one entry later.
    EXPECT_EQ(archive->endOfCentralDirectoryRecord().totalNumberOfEntriesInCentralDirectory, 0xFFFF);
    ASSERT_TRUE(archive->zip64EndOfCentralDirectory());
    EXPECT_EQ(archive->totalNumberOfEntriesInCentralDirectory(), 65535u);
    const Data after = *archive->data();
    // Opening the bytes again shows that the count is read back from the ZIP64 record and not
    // merely remembered.
    auto reopened = Archive::make(after, AccessMode::read);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->totalNumberOfEntriesInCentralDirectory(), 65535u);
    // The file ends with the ZIP64 record of 56 bytes, its locator of 20 and the end record of 22,
    // so the ZIP64 record starts 76 + 22 = 98 bytes before the end.
    EXPECT_EQ(reopened->zip64EndOfCentralDirectory()->locator.relativeOffsetOfZIP64EOCDRecord,
              after.size() - 22 - 76);
}

}  // namespace
}  // namespace ovrix
