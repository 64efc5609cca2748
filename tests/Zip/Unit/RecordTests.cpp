/*
 * Checks how ZIP records are turned into bytes and back, and how an entry draws its type, path,
 * sizes and checksum from them. Where a record has variable parts, the caller passes the fixed
 * part and the record asks a provider for the bytes whose lengths the fixed part states. A decode
 * that cannot succeed yields an empty optional, which is what the refusal tests look for.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Zip/EndOfCentralDirectoryRecord.hpp"
#include "Zip/Entry.hpp"
#include "Zip/EntryRecords.hpp"
#include "Zip/ZIP64.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::bytesOf;
using test::hex;
using Field = ZIP64ExtendedInformation::Field;

// Plays the file from which the rest of a record is read. Every call hands out bytes from the
// start, at most as many as exist, so a short source acts as a truncated file. Counts are logged
// through the pointer, which must outlive the returned function.
AdditionalDataProvider fixedProvider(Data bytes, std::vector<std::int64_t>* requests = nullptr) {
    return [bytes, requests](std::int64_t count) {
        if (requests) requests->push_back(count);
        return Data(bytes.begin(), bytes.begin() + std::min<std::int64_t>(count, bytes.size()));
    };
}

LocalFileHeader storedHeader(const std::string& name) {
    return LocalFileHeader::make(20, 0x0800, 0, 0, 0, 0, 0, 0, static_cast<std::uint16_t>(name.size()), 0,
                                 bytesOf(name), {});
}

TEST(RecordTests, localHeaderEncodesItsFixedFieldsThenTheName) {
    const Data expected = [] {
        Data d = hex({0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
        const Data name = bytesOf("a.txt");
        d.insert(d.end(), name.begin(), name.end());
        return d;
    }();
    EXPECT_EQ(storedHeader("a.txt").data(), expected);
    std::vector<std::int64_t> requests;
    const auto decoded = LocalFileHeader::decode(Data(expected.begin(), expected.begin() + 30),
                                                 fixedProvider(bytesOf("a.txt"), &requests));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->fileNameData, bytesOf("a.txt"));
    EXPECT_EQ(requests, std::vector<std::int64_t>{5});
}

TEST(RecordTests, refusedRecordsGiveNoValue) {
    const Data header = storedHeader("a.txt").data();
    const Data fixed(header.begin(), header.begin() + 30);
    const auto failing = [](std::int64_t) -> Data { throw std::runtime_error("unreadable"); };
    // The fixed part must be exactly 30 bytes: 29 and 31 are both refused, even though 31 holds
    // everything needed.
    EXPECT_FALSE(LocalFileHeader::decode(Data(header.begin(), header.begin() + 29), fixedProvider(bytesOf("a.txt"))));
    EXPECT_FALSE(LocalFileHeader::decode(Data(header.begin(), header.begin() + 31), fixedProvider(bytesOf("a.txt"))));
    Data wrongSignature = fixed;
    wrongSignature[2] = 0x01;
    wrongSignature[3] = 0x02;
    EXPECT_FALSE(LocalFileHeader::decode(wrongSignature, fixedProvider(bytesOf("a.txt"))));
    // An exception from the provider is turned into an empty result and does not reach the caller.
    EXPECT_FALSE(LocalFileHeader::decode(fixed, failing));
    EXPECT_FALSE(LocalFileHeader::decode(fixed, fixedProvider(bytesOf("a.tx"))));
    std::vector<std::int64_t> requests;
    EXPECT_TRUE(LocalFileHeader::decode(storedHeader("").data(), fixedProvider({}, &requests)));
    EXPECT_EQ(requests, std::vector<std::int64_t>{0});
}

TEST(RecordTests, centralRecordTakesNameExtraAndCommentFromOneRead) {
    CentralDirectoryStructure record;
    record.fileNameLength = 3;
    record.fileCommentLength = 2;
    // The name and comment bytes are still unset, so this is the fixed part alone, yet its lengths
    // announce 3 + 0 + 2 = 5 bytes to come, cut up in the order name, extra field, comment.
    const Data fixed = record.data();
    std::vector<std::int64_t> requests;
    const auto decoded = CentralDirectoryStructure::decode(fixed, fixedProvider(bytesOf("abcXY"), &requests));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(requests, std::vector<std::int64_t>{5});
    EXPECT_EQ(decoded->fileNameData, bytesOf("abc"));
    EXPECT_EQ(decoded->fileCommentData, bytesOf("XY"));
}

TEST(RecordTests, dataDescriptorsReadWithOrWithoutSignature) {
    const Data withSignature = hex({0x50, 0x4B, 0x07, 0x08, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    auto d = DataDescriptor<std::uint32_t>::decode(withSignature, {});
    ASSERT_TRUE(d);
    EXPECT_EQ(std::tuple(d->crc32, d->compressedSize, d->uncompressedSize), std::tuple(1u, 2u, 3u));
    // With no signature, the first four bytes are the checksum and the trailing 9s are left
    // unread. Both forms take a 16-byte input, so 15 bytes are refused below even though the bare
    // form needs 12.
    const Data without = hex({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9, 9, 9, 9});
    d = DataDescriptor<std::uint32_t>::decode(without, {});
    ASSERT_TRUE(d);
    EXPECT_EQ(std::tuple(d->crc32, d->compressedSize, d->uncompressedSize), std::tuple(1u, 2u, 3u));
    EXPECT_FALSE(DataDescriptor<std::uint32_t>::decode(Data(15, 0), {}));
    Data wide = hex({0x50, 0x4B, 0x07, 0x08, 1, 0, 0, 0});
    for (int i = 0; i < 16; ++i) wide.push_back(i == 0 ? 5 : i == 8 ? 6 : 0);
    const auto z = DataDescriptor<std::uint64_t>::decode(wide, {});
    ASSERT_TRUE(z);
    EXPECT_EQ(std::tuple(z->compressedSize, z->uncompressedSize), std::tuple(5ull, 6ull));
}

TEST(RecordTests, centralRecordBuiltFromALocalHeaderUsesTheGivenExtraField) {
    LocalFileHeader header = storedHeader("a.txt");
    header.extraFieldData = hex({9, 9, 9, 9});
    header.extraFieldLength = 4;
    // 0x81A40000 is the Unix mode 0100644 in the upper 16 bits. The header's own four extra bytes
    // must not leak into the central record: its size is 46 fixed + 5 name + 2 given extra bytes.
    const auto record = CentralDirectoryStructure::make(header, 0x81A40000, 7, {2, hex({1, 2})});
    EXPECT_EQ(record.versionMadeBy, 0x0315);
    EXPECT_EQ(record.fileCommentLength, 0);
    EXPECT_EQ(record.diskNumberStart, 0);
    EXPECT_EQ(record.internalFileAttributes, 0);
    EXPECT_EQ(record.data().size(), 46u + 5 + 2);
    EXPECT_EQ(record.extraFieldData, hex({1, 2}));
}

TEST(RecordTests, rebuildingARecordSetsTheVersionNeeded) {
    const auto block = ZIP64ExtendedInformation::make(8, 0, 0, 0x100000000ull, 0);
    struct Case {
        std::uint16_t version;
        bool withBlock;
        std::uint16_t expected;
    };
    // Without a block the version falls back to 20, whatever it was; with one it rises to at least
    // 45, and a higher value such as 63 stays. The block's 12 bytes are a 4-byte header and the
    // 8-byte offset.
    for (const Case& c : {Case{45, false, 20}, Case{20, true, 45}, Case{63, true, 63}, Case{63, false, 20}}) {
        CentralDirectoryStructure old;
        old.versionNeededToExtract = c.version;
        const auto rebuilt = CentralDirectoryStructure::make(old, c.withBlock ? std::optional(block) : std::nullopt, 5);
        EXPECT_EQ(rebuilt.versionNeededToExtract, c.expected) << c.version;
        EXPECT_EQ(rebuilt.extraFieldLength, c.withBlock ? 12 : 0);
    }
}

TEST(RecordTests, zip64AndEffectiveValues) {
    CentralDirectoryStructure record;
    record.versionNeededToExtract = 0x012D;
    EXPECT_TRUE(record.isZIP64());
    record.versionNeededToExtract = 44;
    EXPECT_FALSE(record.isZIP64());
    record.compressedSize = maxUInt32;
    record.uncompressedSize = maxUInt32;
    // Sizes at the 32-bit maximum point to the extra field for the real values. With the block
    // present the record counts as ZIP64 although its version is still 44.
    record.extraFieldData = ZIP64ExtendedInformation::make(16, 5000000000ull, 0, 0, 0).data();
    record.extraFields = std::vector{*ZIP64ExtendedInformation::scanForZIP64Field(record.extraFieldData,
                                                                                  record.validFields())};
    EXPECT_TRUE(record.isZIP64());
    EXPECT_EQ(record.effectiveUncompressedSize(), 5000000000ull);
    EXPECT_EQ(record.effectiveCompressedSize(), 0xFFFFFFFFull);  // a ZIP64 value of 0 counts as absent
}

struct ZIP64Case {
    const char* name;
    Data extra;
    // The values whose 32-bit places are marked as full. A block matches when its length equals
    // what these fields need, 8 bytes each and 4 for the disk number.
    std::vector<Field> fields;
    std::optional<ZIP64ExtendedInformation> expected;
};

// The size is written as given and not derived from the values, so a case can state a wrong length
// or append bytes that are no 64-bit value. block(8, {7}) gives 01 00 08 00 07 and seven zero
// bytes.
Data block(std::uint16_t size, std::initializer_list<std::uint64_t> values, std::uint16_t id = 1) {
    Data d = hex({id & 0xFF, id >> 8, size & 0xFF, size >> 8});
    for (std::uint64_t v : values) {
        for (int i = 0; i < 8; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return d;
}

class ZIP64ScanTests : public ::testing::TestWithParam<ZIP64Case> {};

TEST_P(ZIP64ScanTests, findsExactlyTheFlaggedValues) {
    const ZIP64Case& c = GetParam();
    EXPECT_EQ(ZIP64ExtendedInformation::scanForZIP64Field(c.extra, c.fields), c.expected) << c.name;
}

Data concat(Data a, const Data& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lengths decide most of these cases. Two flagged sizes need 16 bytes, so a 24-byte block is
// refused; an offset with a disk number needs 8 + 4 = 12. A foreign block is stepped over by its
// stated size, but one that claims 255 bytes with 12 left gives no result. The first ZIP64 block
// settles the matter: its 8 bytes do not fit the 16 wanted, and the fitting one behind it is not
// tried.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ZIP64ScanTests,
    ::testing::Values(
        ZIP64Case{"both sizes", block(16, {7, 9}), {Field::uncompressedSize, Field::compressedSize},
                  ZIP64ExtendedInformation::make(16, 7, 9, 0, 0)},
        ZIP64Case{"extra offset not flagged", block(24, {7, 9, 11}), {Field::uncompressedSize, Field::compressedSize},
                  std::nullopt},
        ZIP64Case{"one size", block(8, {7}), {Field::uncompressedSize}, ZIP64ExtendedInformation::make(8, 7, 0, 0, 0)},
        ZIP64Case{"offset and disk",
                  concat(block(12, {0x123456789ull}), hex({3, 0, 0, 0})),
                  {Field::relativeOffsetOfLocalHeader, Field::diskNumberStart},
                  ZIP64ExtendedInformation::make(12, 0, 0, 0x123456789ull, 3)},
        ZIP64Case{"header only area", hex({1, 0, 0, 0}), {}, std::nullopt},
        ZIP64Case{"unrelated block first", concat(block(2, {}, 0x5455), concat(hex({0, 0}), block(8, {7}))),
                  {Field::uncompressedSize}, ZIP64ExtendedInformation::make(8, 7, 0, 0, 0)},
        ZIP64Case{"unrelated block too long", concat(hex({0x55, 0x54, 0xFF, 0x00}), block(8, {7})),
                  {Field::uncompressedSize}, std::nullopt},
        ZIP64Case{"second block never looked at", concat(block(8, {1}), block(16, {7, 9})),
                  {Field::uncompressedSize, Field::compressedSize}, std::nullopt}));

TEST(RecordTests, zip64BlocksWriteSizesAsAPairAndRebuildOffsets) {
    EXPECT_EQ(ZIP64ExtendedInformation::make(16, 5000000000ull, 0, 0, 0).data().size(), 20u);
    const auto sizes = ZIP64ExtendedInformation::make(16, 5000000000ull, 6000000000ull, 0, 0);
    // 0xFFFFFFFE still fits the record's 32-bit field, so no offset goes into the block.
    // 0xFFFFFFFF is the marker that sends a reader to the extra field and therefore has to be
    // stored there, which adds 8 to the 16 bytes of sizes.
    EXPECT_EQ(ZIP64ExtendedInformation::rebuilt(sizes, 0xFFFFFFFE)->relativeOffsetOfLocalHeader, 0u);
    const auto withOffset = ZIP64ExtendedInformation::rebuilt(sizes, 0xFFFFFFFF);
    EXPECT_EQ(withOffset->relativeOffsetOfLocalHeader, 0xFFFFFFFFu);
    EXPECT_EQ(withOffset->dataSize, 24);
    EXPECT_EQ(withOffset->data().size(), 28u);
    EXPECT_FALSE(ZIP64ExtendedInformation::rebuilt(ZIP64ExtendedInformation::make(0, 0, 0, 0, 0), 10));
    // A block of another program with one size: the stated size still matches the bytes written.
    const auto single = ZIP64ExtendedInformation::rebuilt(ZIP64ExtendedInformation::make(8, 5000000000ull, 0, 0, 0), 1);
    EXPECT_EQ(single->dataSize + 4u, single->data().size());
}

TEST(RecordTests, zip64EndRecordsDecodeOnlyTheirExactForm) {
    auto record = ZIP64EndOfCentralDirectoryRecord::make(44, 0x0315, 45, 0, 0, 1, 1, 46, 0, {});
    // Ends on 63, so the record reused below has an accepted version and the later refusals come
    // from the length alone.
    for (std::uint16_t version : {44, 45, 63}) {
        record.versionNeededToExtract = version;
        EXPECT_EQ(ZIP64EndOfCentralDirectoryRecord::decode(record.data(), {}).has_value(), version >= 45);
    }
    const Data bytes = record.data();
    EXPECT_FALSE(ZIP64EndOfCentralDirectoryRecord::decode(Data(bytes.begin(), bytes.end() - 1), {}));
    Data longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ZIP64EndOfCentralDirectoryRecord::decode(longer, {}));
    Data locator = ZIP64EndOfCentralDirectoryLocator::make(0, 5, 1).data();
    EXPECT_TRUE(ZIP64EndOfCentralDirectoryLocator::decode(locator, {}));
    locator[3] = 0x06;
    EXPECT_FALSE(ZIP64EndOfCentralDirectoryLocator::decode(locator, {}));
    // The record comes first, with 56 bytes, followed by the 20-byte locator, hence the second
    // signature at 56.
    const Data pair = ZIP64EndOfCentralDirectory{record, ZIP64EndOfCentralDirectoryLocator::make(0, 5, 1)}.data();
    ASSERT_EQ(pair.size(), 76u);
    EXPECT_EQ(pair.scanValue<std::uint32_t>(0), 0x06064b50u);
    EXPECT_EQ(pair.scanValue<std::uint32_t>(56), 0x07064b50u);
}

TEST(RecordTests, endRecordRoundTripsWithItsComment) {
    const auto record = EndOfCentralDirectoryRecord::make(1, 2, 3, 4, 5, 6, 3, bytesOf("hey"));
    const Data bytes = record.data();
    const auto decoded =
        EndOfCentralDirectoryRecord::decode(Data(bytes.begin(), bytes.begin() + 22), fixedProvider(bytesOf("hey")));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data(), bytes);
    // This overload replaces the counts, size and offset but carries over the disk numbers and the
    // comment.
    const auto copy = EndOfCentralDirectoryRecord::make(*decoded, 9, 9, 10, 11);
    EXPECT_EQ(std::tuple(copy.numberOfDisk, copy.numberOfDiskStart, copy.zipFileCommentData),
              std::tuple(std::uint16_t{1}, std::uint16_t{2}, bytesOf("hey")));
    EXPECT_FALSE(EndOfCentralDirectoryRecord::decode(Data(21, 0), fixedProvider({})));
    EXPECT_FALSE(EndOfCentralDirectoryRecord::decode(Data(bytes.begin(), bytes.begin() + 22), fixedProvider(bytesOf("h"))));
}

// Entry value.
Entry entryWith(std::uint16_t versionMadeBy, std::uint32_t attributes, const std::string& name,
                std::uint16_t flags = 0x0800) {
    // The flags given go into the central record alone; the local header keeps 0x0800. The result
    // is dereferenced directly, so callers must pass values that Entry::make accepts.
    CentralDirectoryStructure record;
    record.versionMadeBy = versionMadeBy;
    record.externalFileAttributes = attributes;
    record.generalPurposeBitFlag = flags;
    record.fileNameData = bytesOf(name);
    record.fileNameLength = static_cast<std::uint16_t>(name.size());
    return *Entry::make(record, storedHeader(name));
}

TEST(EntryTests, typeFollowsTheHostRules) {
    struct Case {
        std::uint16_t host;
        std::uint32_t attributes;
        const char* name;
        Entry::EntryType expected;
    };
    using T = Entry::EntryType;
    // Hosts 3 and 19 keep a Unix mode in the upper half of the attributes, and a mode that is set
    // beats a trailing slash; a mode of 0 leaves the slash to decide. Host 0 goes by the DOS
    // attributes, where 0x10 alone means directory and 0x30 does not. Host 10 goes by the slash.
    for (const Case& c : {Case{3, 0100644u << 16, "dir/", T::file}, Case{3, 0, "dir/", T::directory},
                          Case{3, 0120777u << 16, "l", T::symlink}, Case{0, 0x10, "d", T::directory},
                          Case{0, 0x30, "d", T::file}, Case{10, 0, "x/", T::directory}, Case{10, 0, "x", T::file},
                          Case{19, 040755u << 16, "x", T::directory}}) {
        EXPECT_EQ(entryWith(static_cast<std::uint16_t>(c.host << 8), c.attributes, c.name).type(), c.expected)
            << c.host << " " << c.name;
    }
    EXPECT_EQ(Entry::entryType(S_IFCHR | 0644), T::file);
    EXPECT_EQ(Entry::entryType(S_IFIFO | 0644), T::file);
    EXPECT_EQ(Entry::entryType(S_IFLNK | 0777), T::symlink);
}

TEST(EntryTests, pathsDecodeAsUTF8OrCodePage437) {
    const std::string bytes = "caf\xc3\xa9";
    EXPECT_EQ(entryWith(0x0315, 0, bytes).path(), "café");
    // Without flag 0x0800 each byte is one code page 437 character, so the two UTF-8 bytes of é
    // become two characters. Invalid UTF-8 gives an empty path, while 0xFF is a no-break space in
    // the code page.
    EXPECT_EQ(entryWith(0x0315, 0, bytes, 0).path(), "caf├⌐");
    EXPECT_EQ(entryWith(0x0315, 0, "bad\xff", 0x0800).path(), "");
    EXPECT_EQ(entryWith(0x0315, 0, "bad\xff", 0).path(), "bad\u00a0");
}

TEST(EntryTests, checksumSizesAndOffsets) {
    Entry entry = entryWith(0x0315, 0, "a");
    entry.centralDirectoryStructure.crc32 = 77;
    entry.centralDirectoryStructure.uncompressedSize = 10;
    entry.localFileHeader.fileNameLength = 1;
    EXPECT_EQ(entry.checksum(), 77u);
    // 30 fixed bytes + 1 name byte + 10 stored data bytes; a descriptor adds 16 more.
    EXPECT_EQ(entry.localSize(), 41u);
    entry.dataDescriptor = DataDescriptor<std::uint32_t>::make({}, 5, 10, 10);
    EXPECT_EQ(entry.localSize(), 57u);
    EXPECT_EQ(entry.checksum(), 77u);  // bit 3 clear
    // With bit 3 set, the checksum comes from the descriptor, or is 0 when there is none.
    entry.centralDirectoryStructure.generalPurposeBitFlag |= 0x0008;
    EXPECT_EQ(entry.checksum(), 5u);
    entry.dataDescriptor.reset();
    EXPECT_EQ(entry.checksum(), 0u);
    entry.centralDirectoryStructure.relativeOffsetOfLocalHeader = 100;
    entry.localFileHeader.fileNameLength = 5;
    entry.localFileHeader.extraFieldLength = 20;
    entry.centralDirectoryStructure.extraFieldLength = 3;
    // 100 + 30 + 5 + 20. The local header's lengths count here; the central record's extra length
    // of 3 must stay out of it.
    EXPECT_EQ(entry.dataOffset(), 155u);
}

TEST(EntryTests, equalityAndRefusals) {
    Entry a = entryWith(0x0315, 0, "same");
    Entry b = a;
    b.centralDirectoryStructure.lastModFileTime = 99;
    // The modification time plays no part in equality, whereas the header offset does.
    EXPECT_EQ(a, b);
    b.centralDirectoryStructure.relativeOffsetOfLocalHeader = 5;
    EXPECT_FALSE(a == b);
    CentralDirectoryStructure encrypted = a.centralDirectoryStructure;
    encrypted.generalPurposeBitFlag |= 1;
    EXPECT_FALSE(Entry::make(encrypted, a.localFileHeader));
    // Sizes from a ZIP64 block that cannot be added up make the entry unusable rather than wrap.
    CentralDirectoryStructure huge = a.centralDirectoryStructure;
    huge.versionNeededToExtract = 45;
    huge.uncompressedSize = maxUInt32;
    // The value is 2^64 - 4; adding the 30 header bytes would wrap round to 26.
    huge.extraFields = std::vector{ZIP64ExtendedInformation::make(8, ~0ull - 3, 0, 0, 0)};
    EXPECT_FALSE(Entry::make(huge, a.localFileHeader));
}

}  // namespace
}  // namespace ovrix
