/*
 * Exercises compression, decompression and the two CRC-32 routines in memory. A provider hands out
 * slices of a source buffer by position and count, and a consumer appends output chunks to a sink,
 * so the sink of a compress call can serve as the source of a decompress call. Some tests also
 * record or count the provider's requests, which pins down how the compressor reads its input and
 * when it stops.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Zip/Compression.hpp"
#include "Zip/Data.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::errorOf;

// The same count and seed give the same bytes, so a failure can be repeated.
Data randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Data bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator() % 16);  // compressible, not trivial
    return bytes;
}

// The returned closure keeps a reference to the source and the raw requests pointer, so both must
// outlive it. Reads are clamped to the source: with 2500 bytes, position 2048 and count 1024 give
// 452 bytes, and a position past the end gives none.
Data::Provider providerOver(const Data& source, std::vector<std::pair<std::int64_t, std::int64_t>>* requests = nullptr) {
    return [&source, requests](std::int64_t position, std::int64_t count) {
        if (requests) requests->emplace_back(position, count);
        const auto begin = std::min<std::size_t>(static_cast<std::size_t>(position), source.size());
        const auto end = std::min<std::size_t>(begin + static_cast<std::size_t>(count), source.size());
        return Data(source.begin() + begin, source.begin() + end);
    };
}

Data::Consumer appendTo(Data& sink) {
    return [&sink](std::span<const std::uint8_t> chunk) { sink.insert(sink.end(), chunk.begin(), chunk.end()); };
}

TEST(CompressionTests, methodFromRawValue) {
    EXPECT_EQ(fromRawValue<CompressionMethod>(8), CompressionMethod::deflate);
    EXPECT_EQ(fromRawValue<CompressionMethod>(0), CompressionMethod::none);
    EXPECT_FALSE(fromRawValue<CompressionMethod>(12).has_value());
}

TEST(CompressionTests, crc32ChainsAndMatchesTheTableVersion) {
    const Data digits = Data::fromString("123456789");
    EXPECT_EQ(digits.crc32(0), 0xCBF43926u);
    EXPECT_EQ(digits.builtInCRC32(0), 0xCBF43926u);
    EXPECT_EQ(Data::fromString("hello").crc32(0), 0x3610A686u);
    // No input leaves the running checksum as it was, which chaining relies on when a chunk is
    // empty.
    EXPECT_EQ(Data().crc32(0x12345678), 0x12345678u);
    const Data whole = randomBytes(5000, 1);
    const Data first(whole.begin(), whole.begin() + 1234);
    const Data second(whole.begin() + 1234, whole.end());
    // The first part's checksum seeds the second part's, so the two pieces must add up to the
    // checksum of the whole.
    EXPECT_EQ(second.crc32(first.crc32(0)), whole.crc32(0));
    EXPECT_EQ(second.builtInCRC32(first.builtInCRC32(0)), whole.crc32(0));
}

TEST(CompressionTests, compressingNothingAsksForZeroBytesAndStillEndsTheStream) {
    std::vector<std::pair<std::int64_t, std::int64_t>> requests;
    Data source;
    Data compressed;
    EXPECT_EQ(Data::compress(0, 1024, providerOver(source, &requests), appendTo(compressed)), 0u);
    // An assertion that ends the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
    EXPECT_FALSE(compressed.empty());
    Data restored;
    Data::decompress(static_cast<std::int64_t>(compressed.size()), 1024, false, providerOver(compressed),
                     appendTo(restored));
    EXPECT_TRUE(restored.empty());
}

TEST(CompressionTests, anExactMultipleOfTheBufferIsFollowedByAnEmptyFinalChunk) {
    const Data source = randomBytes(2048, 2);
    std::vector<std::pair<std::int64_t, std::int64_t>> requests;
    Data compressed;
    Data::compress(2048, 1024, providerOver(source, &requests), appendTo(compressed));
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0], (std::pair<std::int64_t, std::int64_t>{0, 1024}));
    EXPECT_EQ(requests[1], (std::pair<std::int64_t, std::int64_t>{1024, 1024}));
    // Both full chunks end at 2048, so a request after them may only ask for zero bytes at that
    // position.
    for (std::size_t i = 2; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i], (std::pair<std::int64_t, std::int64_t>{2048, 0}));
    }
}

TEST(CompressionTests, roundTripReproducesTheInputWithTheSameChecksum) {
    // The sizes cover less than one buffer, exactly one buffer, and six full buffers with 1696
    // bytes left over.
    for (std::size_t size : {std::size_t{1}, std::size_t{16384}, std::size_t{100000}}) {
        const Data source = randomBytes(size, static_cast<unsigned>(size));
        Data compressed;
        const std::uint32_t written = Data::compress(static_cast<std::int64_t>(size), 16384, providerOver(source),
                                                     appendTo(compressed));
        Data restored;
        const std::uint32_t read = Data::decompress(static_cast<std::int64_t>(compressed.size()), 16384, false,
                                                    providerOver(compressed), appendTo(restored));
        EXPECT_EQ(restored, source);
        EXPECT_EQ(written, source.crc32(0));
        EXPECT_EQ(read, written);
        Data ignored;
        // With the third argument true the result is 0 instead of the checksum, for the same
        // compressed input.
        EXPECT_EQ(Data::decompress(static_cast<std::int64_t>(compressed.size()), 16384, true, providerOver(compressed),
                                   appendTo(ignored)),
                  0u);
    }
}

TEST(CompressionTests, invalidOrTruncatedStreamsFailWithCorruptedData) {
    const Data garbage = Data::fromString("\xff\xff\xff\xff not deflate");
    Data sink;
    EXPECT_EQ(errorOf<CompressionError>([&] {
                  Data::decompress(static_cast<std::int64_t>(garbage.size()), 1024, false, providerOver(garbage),
                                   appendTo(sink));
              }),
              CompressionError::corruptedData);
    const Data source = randomBytes(50000, 3);
    Data compressed;
    Data::compress(50000, 4096, providerOver(source), appendTo(compressed));
    // Half the stream lacks its end, and the provider returns empty data once it runs out.
    // Decompression must report that as corruption, not loop or return normally; what has reached
    // the sink by then is not checked.
    const Data truncated(compressed.begin(), compressed.begin() + static_cast<long>(compressed.size() / 2));
    EXPECT_EQ(errorOf<CompressionError>([&] {
                  Data::decompress(static_cast<std::int64_t>(truncated.size()), 4096, false, providerOver(truncated),
                                   appendTo(sink));
              }),
              CompressionError::corruptedData);
}

// The consumer throws on its first call. A count of one shows that the exception leaves the loop
// before a second chunk is requested, where the full input would take 98 requests of up to 1024
// bytes.
TEST(CompressionTests, aFailingConsumerStopsTheLoopAtOnce) {
    const Data source = randomBytes(100000, 4);
    int requests = 0;
    EXPECT_THROW(Data::compress(
                     100000, 1024,
                     [&](std::int64_t position, std::int64_t count) {
                         ++requests;
                         return Data(source.begin() + position, source.begin() + position + count);
                     },
                     [](std::span<const std::uint8_t>) { throw std::runtime_error("full"); }),
                 std::runtime_error);
    EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace ovrix
