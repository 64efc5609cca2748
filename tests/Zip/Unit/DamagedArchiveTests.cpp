// Damaged archives: unzipping either extracts every entry whole or fails; what it accepts Info-ZIP
// finds whole too, and what it refuses Info-ZIP's test refuses too unless the case says why not.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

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

std::size_t endRecord(const Data& d) { return d.size() - 22; }

// Offset of the central directory record `index` (from 0) of an archive made by `archiveOf`.
std::size_t centralRecord(const Data& d, std::size_t index) {
    std::size_t at = centralStart(d);
    for (std::size_t i = 0; i < index; ++i) {
        at += 46 + d.scanValue<std::uint16_t>(at + 28) + d.scanValue<std::uint16_t>(at + 30) +
              d.scanValue<std::uint16_t>(at + 32);
    }
    return at;
}

// Sets the encryption flag of entry `index`, in its central record and its local header.
void encrypt(Data& d, std::size_t index) {
    const std::size_t central = centralRecord(d, index);
    d[central + 8] |= 1;
    d[d.scanValue<std::uint32_t>(central + 42) + 6] |= 1;
}

// Puts ZIP64 end records (a record and its locator) before the end record: `entries` entries in a
// directory at `offset`, with `plainCount` left in the end record's own count fields.
void insertZIP64EndRecords(Data& d, std::uint64_t entries, std::uint64_t offset, std::uint16_t plainCount) {
    const std::size_t at = endRecord(d);
    const std::uint64_t size = d.size() - 22 - centralStart(d);
    Data records;
    const auto append = [&records](std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) records.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    append(0x06064b50, 4);
    append(44, 8);
    append(0x031E, 2);
    append(45, 2);
    append(0, 4);
    append(0, 4);
    append(entries, 8);
    append(entries, 8);
    append(size, 8);
    append(offset, 8);
    append(0x07064b50, 4);
    append(0, 4);
    append(at, 8);
    append(1, 4);
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(at), records.begin(), records.end());
    put16(d, endRecord(d) + 8, plainCount);
    put16(d, endRecord(d) + 10, plainCount);
}

const std::vector<Item> one = {{"a", T::file, "hello", 0100644}};
const std::vector<Item> three = {
    {"a", T::file, "first", 0100644}, {"b", T::file, "second", 0100644}, {"c", T::file, "third", 0100644}};
const std::vector<Item> five = {{"e1", T::file, "one", 0100644},
                                {"e2", T::file, "two", 0100644},
                                {"e3", T::file, "three", 0100644},
                                {"e4", T::file, "four", 0100644},
                                {"e5", T::file, "five", 0100644}};

struct DamagedCase {
    const char* name;
    std::vector<Item> items;
    std::function<void(Data&)> damage;
    std::string expected;
    std::set<std::string> extracted;  // every path below the destination afterwards
    // Why `unzip -t` passes an archive that unzipping refuses; none when it refuses it too.
    const char* infoZipDiffers = nullptr;
};

const std::vector<DamagedCase>& cases() {
    const std::string countWrong = describeError(ArchiveError::invalidCentralDirectoryEntryCount);
    const std::string encrypted = describeError(ArchiveError::invalidCompressionMethod);
    const std::string badChecksum = describeError(ArchiveError::invalidCRC32);
    static const std::vector<DamagedCase> all = {
        {"whole archive",
         {{"a", T::file, "alpha", 0100644},
          {"d/", T::directory, "", 040755},
          {"d/b", T::file, std::string(3000, 'b'), 0100644, CompressionMethod::deflate},
          {"c", T::file, "", 0100644}},
         nullptr, "ok", {"a", "c", "d", "d/b"}},
        {"whole archive with ZIP64 end records", one,
         [](Data& d) { insertZIP64EndRecords(d, 1, centralStart(d), 0xFFFF); }, "ok", {"a"}},
        {"third of five central records damaged", five, [](Data& d) { d[centralRecord(d, 2)] ^= 0xFF; }, countWrong,
         {"e1", "e2"}},
        {"middle entry encrypted", three, [](Data& d) { encrypt(d, 1); }, encrypted, {"a"}},
        {"more entries declared than recorded", one, [](Data& d) { put16(d, endRecord(d) + 10, 5); }, countWrong,
         {"a"}},
        {"fewer entries declared than recorded", three,
         [](Data& d) {
             put16(d, endRecord(d) + 8, 1);
             put16(d, endRecord(d) + 10, 1);
         },
         countWrong, {"a"}},
        // One entry, and a directory that lies about it.
        {"local header offset past the end", one, [](Data& d) { put32(d, centralStart(d) + 42, 0x00FFFFFF); },
         countWrong, {}},
        {"central directory offset elsewhere", one, [](Data& d) { put32(d, endRecord(d) + 16, 0); }, countWrong, {}},
        {"name length past the end", one, [](Data& d) { put16(d, centralStart(d) + 28, 0xFFFF); }, countWrong, {}},
        {"extra field length past the end", one, [](Data& d) { put16(d, centralStart(d) + 30, 0xFFFF); }, countWrong,
         {}},
        {"comment length past the end", one, [](Data& d) { put16(d, centralStart(d) + 32, 0xFFFF); }, countWrong, {}},
        {"ZIP64 end records declare no entry", one, [](Data& d) { insertZIP64EndRecords(d, 0, centralStart(d), 1); },
         countWrong, {}},
        {"ZIP64 end records put the directory elsewhere", one,
         [](Data& d) { insertZIP64EndRecords(d, 1, 0x7FFFFFFF, 0xFFFF); }, countWrong, {}},
        {"encrypted entry", one, [](Data& d) { encrypt(d, 0); }, encrypted, {}},
        // The directory's CRC-32 of the middle entry is wrong, its local header's right.
        {"CRC-32 in the directory not the data's", three, [](Data& d) { put32(d, centralRecord(d, 1) + 16, 0x1234); },
         badChecksum, {"a", "b"}, "Info-ZIP checks the data against the local header's CRC-32"},
    };
    return all;
}

// Every regular file below `root`, by relative path, with its bytes; directories by path alone.
std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(root)) return tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = item.path().lexically_relative(root).string();
        tree[path] = item.is_regular_file() ? test::readFile(item.path().string()) : std::string("<directory>");
    }
    return tree;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Info-ZIP's verdict: its exit status, and what it extracts. A password is given so that an encrypted
// entry is tested and fails instead of prompting.
struct InfoZipVerdict {
    int testStatus;
    std::string testOutput;
    std::map<std::string, std::string> extracted;
};
InfoZipVerdict infoZipVerdict(const std::string& archive, const std::string& scratch) {
    const auto tested = test::run("unzip -t -P x " + quoted(archive) + " </dev/null");
    std::filesystem::remove_all(scratch);
    test::run("unzip -qo -P x " + quoted(archive) + " -d " + quoted(scratch) + " </dev/null");
    return {tested.status, tested.output, treeOf(scratch)};
}

// Writes the case's archive into `dir` and unzips it to dest; what unzipping threw.
std::string unzipCase(const DamagedCase& c, const TempDir& dir) {
    Data bytes = archiveOf(c.items);
    if (c.damage) c.damage(bytes);
    test::writeFile(dir / "archive.zip", std::string(bytes.begin(), bytes.end()));
    return outcomeOf([&] { FileManager::unzipItem(dir.url("archive.zip"), dir.url("dest")); });
}

class DamagedArchiveTests : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DamagedArchiveTests, unzipsWholeOrFailsWithTheDocumentedCase) {
    const DamagedCase& c = cases()[GetParam()];
    TempDir dir;
    EXPECT_EQ(unzipCase(c, dir), c.expected);
    std::set<std::string> extracted;
    for (const auto& [path, content] : treeOf(dir / "dest")) extracted.insert(path);
    EXPECT_EQ(extracted, c.extracted);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedArchiveTests, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& info) {
                             std::string name = cases()[info.param].name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(DamagedArchiveTests, whenUnzippingSucceedsInfoZipFindsEveryEntryWhole) {
    for (const DamagedCase& c : cases()) {
        TempDir dir;
        if (unzipCase(c, dir) != "ok") continue;
        const InfoZipVerdict verdict = infoZipVerdict(dir / "archive.zip", dir / "infozip");
        EXPECT_EQ(verdict.testStatus, 0) << c.name << "\n" << verdict.testOutput;
        EXPECT_EQ(treeOf(dir / "dest"), verdict.extracted) << c.name;
    }
}

// Info-ZIP's test refuses what unzipping refuses (a non-zero status), unless the case names why it
// passes it; and each file unzipping wrote before it stopped is one Info-ZIP extracts with the same
// bytes.
TEST(DamagedArchiveTests, whenUnzippingFailsInfoZipRefusesTooOrTheCaseSaysWhyNot) {
    for (const DamagedCase& c : cases()) {
        TempDir dir;
        if (unzipCase(c, dir) == "ok") continue;
        SCOPED_TRACE(c.name);
        const InfoZipVerdict verdict = infoZipVerdict(dir / "archive.zip", dir / "infozip");
        if (c.infoZipDiffers) {
            EXPECT_EQ(verdict.testStatus, 0) << "no longer differs: " << c.infoZipDiffers << "\n" << verdict.testOutput;
        } else {
            EXPECT_NE(verdict.testStatus, 0) << verdict.testOutput;
        }
        for (const auto& [path, content] : treeOf(dir / "dest")) {
            if (content == "<directory>") continue;
            const auto theirs = verdict.extracted.find(path);
            EXPECT_TRUE(theirs != verdict.extracted.end() && theirs->second == content) << path << "\n" << verdict.testOutput;
        }
    }
}

// A fixed-seed batch of damage to a small archive: byte flips anywhere and in the directory, cuts, and
// directory fields set to edge values. Whatever unzipping accepts it extracts whole: one file per entry
// of the archive, each with an entry's exact bytes (a flipped name byte in the directory cannot be seen
// and renames a file), and no fewer than the entries Info-ZIP finds.
TEST(DamagedArchiveTests, whatUnzippingAcceptsOfRandomDamageItExtractsWhole) {
    const std::vector<Item> items = {{"a", T::file, std::string(200, 'a') + "end of a", 0100644},
                                     {"b", T::file, std::string(2000, 'b') + "end of b", 0100644,
                                      CompressionMethod::deflate},
                                     {"c", T::file, "c", 0100644},
                                     {"d", T::file, std::string(90, 'd'), 0100644}};
    std::multiset<std::string> contents;
    for (const Item& item : items) contents.insert(item.content);
    const Data original = archiveOf(items);
    const std::size_t directory = centralStart(original);
    std::mt19937 random(33);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    TempDir dir;
    int accepted = 0;
    for (int i = 0; i < 200; ++i) {
        Data bytes = original;
        switch (below(4)) {
            case 0:
                for (std::size_t n = 1 + below(3); n > 0; --n) bytes[below(bytes.size())] ^= 1 + below(255);
                break;
            case 1:
                for (std::size_t n = 1 + below(3); n > 0; --n) {
                    bytes[directory + below(bytes.size() - directory)] ^= 1 + below(255);
                }
                break;
            case 2: bytes.resize(directory + below(bytes.size() - directory)); break;
            default: {
                // A count, size, offset or length field of the end record or of a central record.
                const std::size_t record = below(items.size() + 1);
                const std::size_t at = record == items.size() ? endRecord(bytes) + 8 + 2 * below(7)
                                                              : centralRecord(bytes, record) + 20 + 2 * below(12);
                const std::uint16_t was = bytes.scanValue<std::uint16_t>(at);
                const std::uint16_t values[] = {0, 0xFFFF, static_cast<std::uint16_t>(was + 1),
                                                static_cast<std::uint16_t>(was - 1)};
                put16(bytes, at, values[below(4)]);
            }
        }
        const std::string archive = dir / ("damaged-" + std::to_string(i) + ".zip");
        const std::string destination = dir / ("out-" + std::to_string(i));
        test::writeFile(archive, std::string(bytes.begin(), bytes.end()));
        if (outcomeOf([&] {
                FileManager::unzipItem(platform::URL::fileURL(archive), platform::URL::fileURL(destination));
            }) != "ok") {
            continue;
        }
        ++accepted;
        std::multiset<std::string> written;
        for (const auto& [path, content] : treeOf(destination)) written.insert(content);
        EXPECT_EQ(written, contents) << "damage " << i;
        const auto tested = test::run("unzip -t -P x " + quoted(archive) + " </dev/null");
        // Info-ZIP names each entry it finds on a line of its own, tested or skipped.
        std::size_t named = 0;
        for (const char* verb : {"testing: ", "skipping: "}) {
            for (std::size_t at = 0; (at = tested.output.find(verb, at)) != std::string::npos; ++at) ++named;
        }
        EXPECT_GE(written.size(), named) << "damage " << i << "\n" << tested.output;
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace ovrix
