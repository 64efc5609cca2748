// Our archives read by Info-ZIP and Python's zipfile, and theirs read by us.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"
#include "tests/Zip/ZipTestSupport.hpp"

namespace ovrix {
namespace {

using test::readFile;
using test::run;
using test::TempDir;
using test::writeFile;

// Single quotes keep the shell from splitting the path or expanding anything in it. The path
// itself must not contain a single quote.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A small tree with every kind of item the archive code handles.
void makeTree(const TempDir& dir) {
    // The 15 bytes of this text appear again in the listing that Python's output is checked
    // against.
    writeFile(dir / "src/text.txt", "hello, archive\n");
    writeFile(dir / "src/empty", "");
    writeFile(dir / "src/gr\u00fc\u00dfe.txt", "utf-8 name");
    std::string big;
    // Gives 208,890 bytes of repetitive text, which deflate shrinks well.
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
    writeFile(dir / "src/sub/big.txt", big);
    std::filesystem::create_directories(dir / "src/sub/emptydir");
    // The target is relative to the link, so it still resolves after unpacking elsewhere. Its 11
    // characters are the link's size in the archive.
    symlink("sub/big.txt", (dir / "src/link").c_str());
    // A mode other than the usual 0644, set by chmod so that the umask has no part in it.
    chmod((dir / "src/text.txt").c_str(), 0640);
}

// Takes the extracted folder relative to the temporary directory and compares content, the empty
// directory and the link. Modes are not compared here; tests that need them check them on their
// own.
void expectSameTree(const TempDir& dir, const std::string& extracted) {
    for (const char* name : {"text.txt", "empty", "gr\u00fc\u00dfe.txt", "sub/big.txt"}) {
        EXPECT_EQ(readFile(dir / (extracted + "/" + name)), readFile(dir / (std::string("src/") + name))) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / (extracted + "/sub/emptydir")));
    // read_symlink throws when the item is not a link, so a copy of big.txt in its place fails the
    // test.
    EXPECT_EQ(std::filesystem::read_symlink(dir / (extracted + "/link")), "sub/big.txt");
}

TEST(InteropTests, infoZipAndPythonReadOurArchives) {
    TempDir dir;
    makeTree(dir);
    for (CompressionMethod method : {CompressionMethod::none, CompressionMethod::deflate}) {
        const std::string archive = dir / (method == CompressionMethod::none ? "stored.zip" : "deflated.zip");
        FileManager::zipItem(dir.url("src"), platform::URL::fileURL(archive), false, method);
        // Unpacks in memory and compares the checksums without writing anything.
        const auto tested = run("unzip -tq " + quoted(archive));
        EXPECT_EQ(tested.status, 0) << tested.output;
        const auto extracted = run("unzip -q " + quoted(archive) + " -d " + quoted(archive + ".out"));
        EXPECT_EQ(extracted.status, 0) << extracted.output;
        // The archive path is absolute, while expectSameTree wants one below the temporary
        // directory, hence just the file name.
        expectSameTree(dir, std::filesystem::path(archive).filename().string() + ".out");
        // testzip reads every entry and returns the name of the first bad one, or None. The shift
        // by 16 brings the Unix mode down from the upper half of the external attributes.
        const auto python = run(
            "python3 -c 'import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "assert z.testzip() is None\n"
            "for i in z.infolist(): print(i.filename, i.compress_type, oct(i.external_attr >> 16), i.file_size)' " +
            quoted(archive));
        EXPECT_EQ(python.status, 0) << python.output;
        // The method numbers of the ZIP format: 8 is deflate and 0 is stored.
        const std::string deflated = method == CompressionMethod::deflate ? "8" : "0";
        EXPECT_NE(python.output.find("text.txt " + deflated + " 0o100640 15\n"), std::string::npos) << python.output;
        EXPECT_NE(python.output.find("gr\u00fc\u00dfe.txt"), std::string::npos) << python.output;
        // Directories are stored in the deflate run too. The 0755 is the mode that
        // create_directories gives under a umask of 022.
        EXPECT_NE(python.output.find("sub/emptydir/ 0 0o40755 0\n"), std::string::npos) << python.output;
        // A link is stored under either method, its content being the target path of 11 bytes.
        EXPECT_NE(python.output.find("link 0 0o120777 11\n"), std::string::npos) << python.output;
    }
}

// Packing goes through buffers of 1 MiB: entries larger than one, and headers whose entry ends in the
// next buffer, must come out whole.
TEST(InteropTests, entriesAcrossTheWritersBuffersStayWhole) {
    TempDir dir;
    std::string pattern;
    for (int i = 0; i < 70000; ++i) pattern += "row " + std::to_string(i) + "\n";  // about 600 KB
    // The sizes sit around the 1 MiB buffer: "d" fills exactly one, "c" needs more than two, and
    // "e" is small enough to share a buffer with its neighbours.
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"a", 300000}, {"b", 700000}, {"c", 2600000}, {"d", 1048576}, {"e", 5}, {"f", 900000}};
    for (const auto& [name, size] : files) {
        std::string bytes;
        while (bytes.size() < size) bytes += pattern;
        bytes.resize(size);
        // The files repeat the same pattern, so each gets its own letter in the middle: "a" has it
        // at byte 150000. Data from another entry at that place would be noticed.
        bytes[size / 2] = name[0];
        writeFile(dir / ("src/" + name), bytes);
    }
    for (CompressionMethod method : {CompressionMethod::none, CompressionMethod::deflate}) {
        const std::string archive = dir / (method == CompressionMethod::none ? "stored.zip" : "deflated.zip");
        FileManager::zipItem(dir.url("src"), platform::URL::fileURL(archive), false, method);
        // An independent reader checks the headers and checksums first, so a mistake that our
        // writer and reader had in common would still show.
        const auto tested = run("unzip -tq " + quoted(archive));
        EXPECT_EQ(tested.status, 0) << tested.output;
        const std::string out = archive + ".out";
        FileManager::unzipItem(platform::URL::fileURL(archive), platform::URL::fileURL(out));
        for (const auto& [name, size] : files) {
            EXPECT_EQ(readFile(out + "/" + name), readFile(dir / ("src/" + name))) << name;
        }
    }
}

TEST(InteropTests, weReadArchivesOfInfoZipAndPython) {
    TempDir dir;
    makeTree(dir);
    // -r descends into folders, -y keeps links as links and -q silences the output. The second
    // round adds -0, which stores everything uncompressed.
    for (const char* options : {"-r -y -q", "-0 -r -y -q"}) {
        // zip adds to an archive that already exists, so the second round would otherwise keep
        // entries of the first.
        std::filesystem::remove(dir / "zip.zip");
        // Run inside "src" so that names are relative to it, with the archive written one level up
        // so that it does not pack itself.
        const auto made = run("cd " + quoted(dir / "src") + " && zip " + options + " ../zip.zip .");
        ASSERT_EQ(made.status, 0) << made.output;
        // The second round needs an empty destination, as the first has left the same names there.
        std::filesystem::remove_all(dir / "out");
        // Info-ZIP leaves the UTF-8 flag clear; the caller names the encoding.
        FileManager::unzipItem(dir.url("zip.zip"), dir.url("out"), false, nullptr, TextEncoding::utf8);
        expectSameTree(dir, "out");
        struct stat status {};
        stat((dir / "out/text.txt").c_str(), &status);
        EXPECT_EQ(status.st_mode & 0777, 0640u);
    }
    // ZipFile.write follows links, so the script skips them and writes "link" by hand, with the
    // link type in the upper attribute bits and create_system 3 for Unix, without which those bits
    // would not count as a mode. p[2:] cuts off the leading "./". Only big.txt is deflated, so
    // both methods occur in one archive.
    const auto python = run(
        "cd " + quoted(dir / "src") +
        " && python3 -c 'import zipfile, os\n"
        "with zipfile.ZipFile(\"../py.zip\", \"w\") as z:\n"
        "  for root, dirs, files in os.walk(\".\"):\n"
        "    for d in dirs:\n"
        "      p = os.path.join(root, d)\n"
        "      if not os.path.islink(p): z.write(p, p[2:] + \"/\")\n"
        "    for f in files:\n"
        "      p = os.path.join(root, f)\n"
        "      if not os.path.islink(p): z.write(p, p[2:], zipfile.ZIP_DEFLATED if f.endswith(\"big.txt\") else zipfile.ZIP_STORED)\n"
        "  i = zipfile.ZipInfo(\"link\")\n"
        "  i.external_attr = 0o120777 << 16\n"
        "  i.create_system = 3\n"
        "  z.writestr(i, \"sub/big.txt\")'");
    ASSERT_EQ(python.status, 0) << python.output;
    FileManager::unzipItem(dir.url("py.zip"), dir.url("pyout"));
    expectSameTree(dir, "pyout");
}

// The cat in the command is what makes the output a pipe. Redirected straight to a file, the
// output could be rewound and the headers filled in, and no descriptors would be written.
TEST(InteropTests, weReadEntriesWithDataDescriptors) {
    TempDir dir;
    // Written to a pipe, zipfile cannot go back to its headers and follows each entry with a descriptor.
    const auto made = run("python3 -c 'import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.stdout.buffer, \"w\")\n"
                          "z.writestr(\"stored.txt\", \"stored \" * 50)\n"
                          "z.writestr(\"deflated.txt\", \"deflated \" * 5000, zipfile.ZIP_DEFLATED)\n"
                          "z.close()' | cat > '" + (dir / "streamed.zip") + "'");
    ASSERT_EQ(made.status, 0) << made.output;
    auto archive = Archive::make(dir.url("streamed.zip"), Archive::AccessMode::read);
    ASSERT_TRUE(archive);
    for (const Entry& entry : *archive) {
        // The flag announces a descriptor, and the next check confirms that one was found and read
        // behind the entry's data.
        EXPECT_TRUE(entry.centralDirectoryStructure.usesDataDescriptor()) << entry.path();
        EXPECT_TRUE(entry.dataDescriptor.has_value()) << entry.path();
    }
    FileManager::unzipItem(dir.url("streamed.zip"), dir.url("out"));
    std::string stored;
    std::string deflated;
    // Rebuilds the 350 and 45,000 bytes that the script wrote.
    for (int i = 0; i < 50; ++i) stored += "stored ";
    for (int i = 0; i < 5000; ++i) deflated += "deflated ";
    EXPECT_EQ(readFile(dir / "out/stored.txt"), stored);
    EXPECT_EQ(readFile(dir / "out/deflated.txt"), deflated);
}

TEST(InteropTests, weReadZIP64ArchivesOfTheTools) {
    TempDir dir;
    // Info-ZIP writes entries it reads from a pipe in the ZIP64 form.
    const auto piped = run("cd " + quoted(dir.path()) + " && printf 'from a pipe' | zip -q piped.zip -");
    ASSERT_EQ(piped.status, 0) << piped.output;
    // force_zip64 makes zipfile use the large form although the content is 1200 bytes.
    const auto python = run("cd " + quoted(dir.path()) +
                            " && python3 -c 'import zipfile\n"
                            "with zipfile.ZipFile(\"forced.zip\", \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                            "  with z.open(\"forced.txt\", \"w\", force_zip64=True) as f: f.write(b\"forced zip64\" * 100)'");
    ASSERT_EQ(python.status, 0) << python.output;
    struct Case {
        const char* archive;
        const char* entry;
        std::string content;
    };
    std::string forced;
    for (int i = 0; i < 100; ++i) forced += "forced zip64";
    // "-" is the name zip gives an entry that it reads from standard input.
    for (const Case& c : {Case{"piped.zip", "-", "from a pipe"}, Case{"forced.zip", "forced.txt", forced}}) {
        auto archive = Archive::make(dir.url(c.archive), Archive::AccessMode::read);
        ASSERT_TRUE(archive) << c.archive;
        const auto entry = (*archive)[c.entry];
        ASSERT_TRUE(entry) << c.archive;
        // With sizes this small a tool may put the ZIP64 data in the local header alone, so a
        // local extra field is accepted as well as a ZIP64 central entry.
        EXPECT_TRUE(entry->centralDirectoryStructure.isZIP64() || entry->localFileHeader.extraFieldLength > 0);
        std::string content;
        // The returned checksum is computed from the bytes handed to the consumer, and below it
        // must equal the one recorded in the archive.
        const std::uint32_t checksum = archive->extract(
            *entry, [&](std::span<const std::uint8_t> chunk) { content.append(chunk.begin(), chunk.end()); });
        EXPECT_EQ(content, c.content) << c.archive;
        EXPECT_EQ(checksum, entry->checksum()) << c.archive;
    }
}

TEST(InteropTests, moreThan65535EntriesInBothDirections) {
    TempDir dir;
    // The plain end record counts entries in 16 bits, and 65535 is reserved to point to the ZIP64
    // record. near.zip stays just below that with 65534, while many.zip with 66000 is over it.
    const auto made = run("cd " + quoted(dir.path()) +
                          " && python3 -c 'import zipfile\n"
                          "for name, count in ((\"near.zip\", 65534), (\"many.zip\", 66000)):\n"
                          "  with zipfile.ZipFile(name, \"w\") as z:\n"
                          "    for i in range(count): z.writestr(\"e%d\" % i, b\"\")'");
    ASSERT_EQ(made.status, 0) << made.output;
    auto many = Archive::make(dir.url("many.zip"), Archive::AccessMode::read);
    ASSERT_TRUE(many);
    ASSERT_TRUE(many->zip64EndOfCentralDirectory());
    std::uint64_t count = 0;
    for (const Entry& entry : *many) {
        (void)entry;
        ++count;
    }
    // Cut to 16 bits the count would be 66000 - 65536 = 464, so the full number shows that the
    // ZIP64 record was used.
    EXPECT_EQ(count, 66000u);
    EXPECT_TRUE((*many)["e65999"]);

    auto near = Archive::make(dir.url("near.zip"), Archive::AccessMode::update);
    ASSERT_TRUE(near);
    // The starting point matters: the archive has no ZIP64 end record yet, so the one seen after
    // the additions was made by them.
    EXPECT_FALSE(near->zip64EndOfCentralDirectory());
    // Two additions lead from 65534 through the reserved 65535 to 65536.
    for (const char* name : {"ours-1", "ours-2"}) {
        // The size of 3 matches the "abc" that the provider returns whatever position it is asked
        // for.
        near->addEntry(name, Entry::EntryType::file, 3, platform::Date::now(), std::nullopt, CompressionMethod::none,
                       defaultWriteChunkSize, nullptr, [](std::int64_t, std::int64_t) { return Data::fromString("abc"); });
    }
    EXPECT_TRUE(near->zip64EndOfCentralDirectory());
    // Lets go of the archive before other programs open its file.
    near.reset();
    const auto tested = run("unzip -tq " + quoted(dir / "near.zip"));
    // The output is cut because unzip may print a line for each of the 65536 entries.
    EXPECT_EQ(tested.status, 0) << tested.output.substr(0, 500);
    const auto counted = run("python3 -c 'import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "print(len(z.infolist()), z.read(\"ours-2\").decode())' " +
                             quoted(dir / "near.zip"));
    // Reading the last entry back shows that the old entries and the new ones are both reachable.
    EXPECT_EQ(counted.output, "65536 abc\n");

    // A folder of that many items packed in one go closes with the ZIP64 end records.
    for (int i = 0; i < 66000; ++i) writeFile(dir / ("folder/f" + std::to_string(i)), "");
    // Here the ZIP64 records come from packing in one go, not from adding entries to an existing
    // archive as above.
    FileManager::zipItem(dir.url("folder"), dir.url("packed.zip"), false);
    const auto packed = run("python3 -c 'import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "assert z.testzip() is None\n"
                            "print(len(z.infolist()), z.getinfo(\"f65999\").file_size)' " +
                            quoted(dir / "packed.zip"));
    // f65999 is the highest name, and every file in the folder is empty.
    EXPECT_EQ(packed.output, "66000 0\n");
    auto reopened = Archive::make(dir.url("packed.zip"), Archive::AccessMode::read);
    ASSERT_TRUE(reopened);
    // Our reader must find the ZIP64 end record that our writer made, and not just the one written
    // by Python.
    EXPECT_TRUE(reopened->zip64EndOfCentralDirectory());
}

}  // namespace
}  // namespace ovrix
