/*
 * Checks the byte buffer Data against in-memory bytes and temporary stdio streams. The stream
 * tests go through streamWith, which hands back a rewound stream that the test itself closes. The
 * consumePart tests pass in two callbacks, one supplying chunks by position and one receiving
 * them, and record the calls to compare positions, content and checksum. The write test depends on
 * the order of its calls, because a stream's error indicator stays set once an operation has
 * failed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "Zip/Data.hpp"
#include "Zip/EntryRecords.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::errorOf;
using test::hex;

// The rewind puts the position at byte 0 and is also the positioning call that C requires between
// writing to an update stream and reading from it. The caller owns the stream; closing it removes
// the temporary file.
std::FILE* streamWith(const Data& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

TEST(DataTests, scanValueReadsLittleEndianNumbersOfEachWidth) {
    const Data bytes = hex({0x50, 0x4B, 0x01, 0x02, 0x14, 0x03, 0x00, 0x00});
    // The lowest address holds the lowest byte: 50 4B 01 02 reads as 0x02014B50, and 14 03 at
    // offset 4 as 0x0314.
    EXPECT_EQ(bytes.scanValue<std::uint32_t>(0), 0x02014B50u);
    EXPECT_EQ(bytes.scanValue<std::uint16_t>(4), 0x0314u);
    EXPECT_EQ(bytes.scanValue<std::uint16_t>(6), 0u);
    EXPECT_EQ(bytes.scanValue<std::uint64_t>(0), 0x0000031402014B50ull);
}

TEST(DataTests, readChunkReturnsWhatIsLeftWithoutError) {
    std::FILE* file = streamWith(Data(30, 7));
    EXPECT_EQ(Data::readChunk(100, file).size(), 30u);
    // The first call consumed all 30 bytes; at the end of the stream the result is empty, not an
    // error.
    EXPECT_TRUE(Data::readChunk(100, file).empty());
    std::fclose(file);
}

TEST(DataTests, readChunkOfAHugeClaimedSizeAllocatesOnlyWhatTheFileHolds) {
    std::FILE* file = streamWith(Data(3000, 1));
    // The claimed size is 1 TiB, so a buffer reserved up front for it could exhaust memory.
    EXPECT_EQ(Data::readChunk(std::int64_t{1} << 40, file).size(), 3000u);
    std::fclose(file);
}

TEST(DataTests, readStructPastTheEndOrBeyondTheSignedRangeGivesNone) {
    std::FILE* file = streamWith(Data(100, 0));
    EXPECT_FALSE(Data::readStruct<LocalFileHeader>(file, 1000).has_value());
    // 2^63 is one more than a signed 64-bit offset can hold, so it must be refused before it turns
    // into a negative seek.
    EXPECT_FALSE(Data::readStruct<LocalFileHeader>(file, 1ull << 63).has_value());
    std::fclose(file);
}

TEST(DataTests, writeReportsTheStickyErrorIndicatorEvenForAnEmptyChunk) {
    std::FILE* file = streamWith(Data(4, 0));
    // A null name keeps the same file and changes the mode, so that the writes below fail.
    std::FILE* readOnly = std::freopen(nullptr, "rb", file);
    ASSERT_NE(readOnly, nullptr);
    // This failed write sets the error indicator, which the next two calls rely on: they throw
    // although one has no bytes to write and the other only reads.
    EXPECT_EQ(errorOf<DataError>([&] { Data::write(hex({1, 2}).bytes(), readOnly); }), DataError::unwritableFile);
    EXPECT_EQ(errorOf<DataError>([&] { Data::write({}, readOnly); }), DataError::unwritableFile);
    EXPECT_EQ(errorOf<DataError>([&] { Data::readChunk(2, readOnly); }), DataError::unreadableFile);
    std::fclose(readOnly);
}

TEST(DataTests, writeLargeChunkWritesEveryByteInPieces) {
    std::FILE* file = std::tmpfile();
    Data chunk(40000);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7);
    // 40000 bytes in pieces of 16384 make two full pieces and a last one of 7232.
    EXPECT_EQ(Data::writeLargeChunk(chunk.bytes(), 40000, 16384, file), 40000u);
    std::rewind(file);
    // Asks for more than was written, so that surplus bytes in the file would show up in the
    // comparison.
    EXPECT_EQ(Data::readChunk(50000, file), chunk);
    std::fclose(file);
}

struct ConsumeCase {
    std::int64_t size;
    // The expected (position, count) pairs, in call order.
    std::vector<std::pair<std::int64_t, std::int64_t>> requests;
};

class ConsumePartTests : public ::testing::TestWithParam<ConsumeCase> {};

TEST_P(ConsumePartTests, asksForChunksOfTheChunkSizeAndChecksumsWhatItPasses) {
    const ConsumeCase& c = GetParam();
    Data source(static_cast<std::size_t>(c.size));
    // The pattern's period of 251 does not divide the chunk size: the second chunk starts at 16384
    // % 251 = 69, so a chunk taken from the wrong offset differs.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i % 251);
    std::vector<std::pair<std::int64_t, std::int64_t>> requests;
    Data consumed;
    int consumerCalls = 0;
    const std::uint32_t checksum = Data::consumePart(
        c.size, 16384, false,
        [&](std::int64_t position, std::int64_t count) {
            requests.emplace_back(position, count);
            return Data(source.begin() + position, source.begin() + position + count);
        },
        [&](std::span<const std::uint8_t> chunk) {
            ++consumerCalls;
            consumed.insert(consumed.end(), chunk.begin(), chunk.end());
        });
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(consumed, source);
    EXPECT_EQ(checksum, source.crc32(0));
    // A size of 0 makes no request, yet the consumer is still called once, with an empty chunk.
    EXPECT_EQ(consumerCalls, std::max<int>(1, static_cast<int>(c.requests.size())));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConsumePartTests,
                         ::testing::Values(ConsumeCase{0, {}}, ConsumeCase{10, {{0, 10}}},
                                           ConsumeCase{40000, {{0, 16384}, {16384, 16384}, {32768, 7232}}}));

TEST(DataTests, consumePartAdvancesByTheRequestedCountAndCanSkipTheChecksum) {
    std::vector<std::int64_t> positions;
    int chunks = 0;
    const std::uint32_t checksum = Data::consumePart(
        100, 40, true,
        [&](std::int64_t position, std::int64_t) {
            positions.push_back(position);
            return Data(3, 1);  // fewer than asked
        },
        [&](std::span<const std::uint8_t>) { ++chunks; });
    // The position moves by the 40 requested, not by the 3 bytes returned, so short chunks do not
    // cause extra requests.
    EXPECT_EQ(positions, (std::vector<std::int64_t>{0, 40, 80}));
    EXPECT_EQ(chunks, 3);
    EXPECT_EQ(checksum, 0u);
}

}  // namespace
}  // namespace ovrix
