/*
 * Pins down a growable byte buffer that can be used through direct seek, read and write calls or
 * through stdio streams opened on it. Both routes act on the same bytes, so a test can write
 * through a stream and check the result with data(). The last test moves up a layer, to archives
 * that live in memory.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Zip/Archive.hpp"
#include "Zip/MemoryFile.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::hex;

Data tenBytes() { return hex({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); }

// With ten bytes to start from, writing four at 8 overwrites two and appends two, giving 12.
// Writing at 13 first fills 10 to 12 with zeros, giving 17.
TEST(MemoryFileTests, writesReplaceExtendOrPad) {
    struct Case {
        std::int64_t position;
        Data expected;
    };
    for (const Case& c : {Case{2, hex({0, 1, 9, 9, 9, 9, 6, 7, 8, 9})},
                          Case{8, hex({0, 1, 2, 3, 4, 5, 6, 7, 9, 9, 9, 9})},
                          Case{13, hex({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 9, 9, 9, 9})}}) {
        auto file = MemoryFile::make(tenBytes());
        file->seek(c.position, SEEK_SET);
        const Data four = hex({9, 9, 9, 9});
        EXPECT_EQ(file->writeData(four.data(), 4), 4);
        EXPECT_EQ(file->data(), c.expected) << c.position;
    }
}

TEST(MemoryFileTests, readsAndSeeksStayInsideTheBuffer) {
    auto file = MemoryFile::make(tenBytes());
    std::uint8_t buffer[8];
    file->seek(6, SEEK_SET);
    // Four bytes are left after position 6, so the first read comes back short; at the end, and
    // past it, a read gives 0 rather than an error.
    EXPECT_EQ(file->readData(buffer, 8), 4);
    EXPECT_EQ(file->readData(buffer, 8), 0);
    file->seek(15, SEEK_SET);
    EXPECT_EQ(file->readData(buffer, 8), 0);
    file->seek(5, SEEK_SET);
    EXPECT_EQ(file->seek(-3, SEEK_CUR), 2);
    EXPECT_EQ(file->seek(0, SEEK_END), 10);
    EXPECT_EQ(file->seek(0, 7), -1);
    EXPECT_EQ(file->seek(-20, SEEK_CUR), -1);
    EXPECT_EQ(file->seek(0, SEEK_CUR), 10);  // a refused seek leaves the position
}

TEST(MemoryFileTests, streamsHonourTheirMode) {
    auto file = MemoryFile::make(tenBytes());
    std::FILE* readOnly = file->open("rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(std::fwrite("xx", 1, 2, readOnly), 0u);
    std::fclose(readOnly);
    EXPECT_EQ(file->data(), tenBytes());

    std::FILE* empty = file->open("");
    EXPECT_EQ(std::fwrite("xx", 1, 2, empty), 0u);
    std::fclose(empty);

    std::FILE* update = file->open("rb+");
    fseeko(update, 3, SEEK_SET);
    std::fwrite("\x09", 1, 1, update);
    std::fclose(update);
    // Checked after fclose, since stdio may hold the written byte in its own buffer until then.
    EXPECT_EQ(file->data()[3], 9);

    auto appendFile = MemoryFile::make(tenBytes());
    std::FILE* append = appendFile->open("a");
    EXPECT_EQ(ftello(append), 10);
    std::fwrite("\x07", 1, 1, append);
    std::fclose(append);
    EXPECT_EQ(appendFile->data().size(), 11u);
}

TEST(MemoryFileTests, anOpenStreamKeepsItsMemoryFileAlive) {
    std::weak_ptr<MemoryFile> observer;
    std::FILE* stream;
    {
        auto file = MemoryFile::make(tenBytes());
        observer = file;
        stream = file->open("rb");
    }
    // The weak pointer owns nothing, so the open stream is now what keeps the buffer alive;
    // closing it must release that last reference.
    EXPECT_FALSE(observer.expired());
    std::fclose(stream);
    EXPECT_TRUE(observer.expired());
}

TEST(MemoryFileTests, inMemoryArchivesStartAsAnEmptyEndRecord) {
    auto archive = Archive::make(Data(), Archive::AccessMode::create);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->isMemoryArchive());
    EXPECT_EQ(archive->url().absoluteString(), "memory://");
    EXPECT_EQ(archive->data()->size(), 22u);
    EXPECT_EQ(archive->totalNumberOfEntriesInCentralDirectory(), 0u);
    EXPECT_FALSE(Archive::make(Data(), Archive::AccessMode::read));
    EXPECT_FALSE(Archive::make(Data(), Archive::AccessMode::update));
}

}  // namespace
}  // namespace ovrix
