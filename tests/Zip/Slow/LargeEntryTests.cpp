// Entries over 4 GiB, fed from mostly-zero sources. They take seconds: run them with OVRIX_ZIP_SLOW=1.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Zip/Archive.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::run;
using test::TempDir;

// This is 4294979641, which is 12345 more than a 32-bit size field can count, so the entry needs
// the ZIP64 fields.
constexpr std::int64_t largeSize = (std::int64_t{1} << 32) + 12345;

// Only the exact value 1 turns the tests on; an unset variable or any other text skips them.
bool slowTestsWanted() {
    const char* value = std::getenv("OVRIX_ZIP_SLOW");
    return value && std::string(value) == "1";
}

// Zeros with a marker byte every 256 MiB, so a reader that drops or shifts data is caught by the checksum.
Data chunkAt(std::int64_t position, std::int64_t count) {
    Data chunk(static_cast<std::size_t>(count), 0);
    // The start is rounded up to the next multiple of 2^28: position 1 gives 268435456, while a
    // position already on a multiple stays. The marker's value is its multiple, so the one at 4
    // GiB is 16, and the one at 0 is no different from the zeros around it.
    for (std::int64_t marker = (position + (1 << 28) - 1) / (1 << 28) * (1 << 28); marker < position + count;
         marker += 1 << 28) {
        chunk[static_cast<std::size_t>(marker - position)] = static_cast<std::uint8_t>(marker >> 28);
    }
    return chunk;
}

struct Reading {
    std::int64_t bytes = 0;
    std::uint32_t checksum = 0;
};

// Adds up the chunk sizes and lets the data go, so an entry over 4 GiB never has to fit in memory.
// The checksum is the one extract returns for what it read, to be compared with the one the entry
// records.
Reading readWhole(Archive& archive, const Entry& entry) {
    Reading reading;
    reading.checksum = archive.extract(
        entry, [&](std::span<const std::uint8_t> chunk) { reading.bytes += static_cast<std::int64_t>(chunk.size()); },
        1 << 20);
    return reading;
}

TEST(LargeEntryTests, ourEntryOverFourGiBIsReadByInfoZipAndPythonAndUs) {
    if (!slowTestsWanted()) GTEST_SKIP() << "set OVRIX_ZIP_SLOW=1";
    TempDir dir;
    auto archive = Archive::make(dir.url("large.zip"), Archive::AccessMode::create);
    ASSERT_TRUE(archive);
    archive->addEntry("large.bin", Entry::EntryType::file, largeSize, platform::Date::now(), std::nullopt,
                      CompressionMethod::deflate, 1 << 20, nullptr, chunkAt);
    // A small entry behind the large one shows that readers still find what follows it.
    archive->addEntry("after.txt", Entry::EntryType::file, 5, platform::Date::now(), std::nullopt,
                      CompressionMethod::none, defaultWriteChunkSize, nullptr,
                      [](std::int64_t, std::int64_t) { return Data::fromString("after"); });
    const auto entry = (*archive)["large.bin"];
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->uncompressedSize(), static_cast<std::uint64_t>(largeSize));
    // 45 is the version the ZIP format asks for when an entry uses ZIP64.
    EXPECT_EQ(entry->localFileHeader.versionNeededToExtract, 45);
    const Reading reading = readWhole(*archive, *entry);
    EXPECT_EQ(reading.bytes, largeSize);
    EXPECT_EQ(reading.checksum, entry->checksum());
    // The archive is let go before other programs open the file.
    archive.reset();
    const auto tested = run("unzip -tq '" + (dir / "large.zip") + "'");
    EXPECT_EQ(tested.status, 0) << tested.output;
    // Python must list both sizes and also read the second entry's content; the expected text is
    // Python's own way of printing the list and the bytes.
    const auto listed = run("python3 -c 'import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "print([(i.filename, i.file_size) for i in z.infolist()], z.read(\"after.txt\"))' '" +
                            (dir / "large.zip") + "'");
    EXPECT_EQ(listed.output, "[('large.bin', " + std::to_string(largeSize) + "), ('after.txt', 5)] b'after'\n");
}

// The reverse direction: Python writes 257 blocks of 16 MiB, 4311744512 bytes in all, one block
// more than 4 GiB. It is told to use ZIP64 in advance, because the size is not known when the
// entry is opened for writing.
TEST(LargeEntryTests, weReadAnEntryOverFourGiBWrittenByPython) {
    if (!slowTestsWanted()) GTEST_SKIP() << "set OVRIX_ZIP_SLOW=1";
    TempDir dir;
    const auto made = run("cd '" + dir.path().string() +
                          "' && python3 -c 'import zipfile\n"
                          "zero = bytes(1 << 24)\n"
                          "with zipfile.ZipFile(\"py.zip\", \"w\", zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
                          "  with z.open(\"big\", \"w\", force_zip64=True) as f:\n"
                          "    for i in range(257): f.write(zero)'");
    ASSERT_EQ(made.status, 0) << made.output;
    auto archive = Archive::make(dir.url("py.zip"), Archive::AccessMode::read);
    ASSERT_TRUE(archive);
    const auto entry = (*archive)["big"];
    ASSERT_TRUE(entry);
    const Reading reading = readWhole(*archive, *entry);
    EXPECT_EQ(reading.bytes, std::int64_t{257} << 24);
    EXPECT_EQ(reading.checksum, entry->checksum());
}

}  // namespace
}  // namespace ovrix
