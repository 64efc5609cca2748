// libFuzzer target: arbitrary bytes opened as an archive, in memory and on disk; every entry listed,
// read and extracted, and the archive changed (an entry added and one removed). Built by build.sh.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "platform/foundation/Error.hpp"
#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"

namespace {

namespace fs = std::filesystem;
using ovrix::Archive;
using ovrix::Data;

// Bytes taken from one entry, 8 MiB, not from the whole archive: the count starts again with each
// entry.
constexpr std::int64_t maxOutput = 8 << 20;
constexpr int maxEntries = 256;

// Thrown out of the extract callback to stop an entry that grows too large. It is no
// platform::Error, so it needs its own catch.
struct OutputLimit : std::runtime_error {
    OutputLimit() : std::runtime_error("output limit") {}
};

// A platform::Error is an expected answer to malformed bytes and the walk goes on with the next
// entry. An exception of another kind leaves the target and counts as a finding.
void readEverything(Archive& archive) {
    int count = 0;
    auto iterator = archive.makeIterator();
    while (auto entry = iterator.next()) {
        if (++count > maxEntries) break;
        (void)entry->path();
        (void)entry->type();
        (void)entry->fileAttributes();
        (void)archive[entry->path()];
        std::int64_t produced = 0;
        try {
            archive.extract(*entry, [&](std::span<const std::uint8_t> chunk) {
                produced += static_cast<std::int64_t>(chunk.size());
                if (produced > maxOutput) throw OutputLimit();
            });
        } catch (const platform::Error&) {
        } catch (const OutputLimit&) {
        }
    }
}

void changeInMemory(const Data& bytes) {
    auto archive = Archive::make(bytes, Archive::AccessMode::update);
    if (!archive) return;
    try {
        // The stated size, 3, matches the "abc" that the provider returns whatever position and
        // length it is asked for.
        archive->addEntry("added.txt", ovrix::Entry::EntryType::file, 3, platform::Date(), std::nullopt,
                          ovrix::CompressionMethod::deflate, 16384, nullptr,
                          [](std::int64_t, std::int64_t) { return Data::fromString("abc"); });
        // Made after the addition, so in an archive that was empty the entry removed is the one
        // just added.
        auto iterator = archive->makeIterator();
        if (auto first = iterator.next()) archive->remove(*first);
    } catch (const platform::Error&) {
    }
    // Outside the try, so the archive is read back even when a change was refused half way.
    readEverything(*archive);
}

void unzipOnDisk(const Data& bytes) {
    // One directory for the whole process, made on the first input. mkdtemp writes the final name
    // into its argument, which is why the pattern is a modifiable string.
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "ovrix-zip-fuzz-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    const fs::path archive = root / "input.zip";
    const fs::path destination = root / "out";
    {
        // The inner block closes the stream, so the bytes are on disk before the archive is
        // opened.
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        ovrix::FileManager::unzipItem(platform::URL::fileURL(archive.string()),
                                      platform::URL::fileURL(destination.string()));
    } catch (const platform::Error&) {
    }
    std::error_code ignored;
    // Clears the way for the next input. It must come before the check below, which takes anything
    // but the archive, a destination left over included, as a failure.
    fs::remove_all(destination, ignored);
    // Nothing may have been written beside the destination.
    for (const auto& item : fs::directory_iterator(root)) {
        if (item.path() != archive) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Data bytes(data, data + size);
    if (auto archive = Archive::make(bytes, Archive::AccessMode::read)) readEverything(*archive);
    changeInMemory(bytes);
    unzipOnDisk(bytes);
    return 0;
}
