/*
 * Opens ZIP archives on disk or in memory and looks up their entries. Opening obtains a stdio
 * stream, writes an empty end record first in create mode, then scans back from the end of the
 * stream for the end record and the ZIP64 pair before it. Those records tell where the central
 * directory starts and how many entries it lists, and iterators walk it from there. Iterators
 * share the archive's one stream but pass an explicit offset with each read, so they do not rely
 * on where an earlier read stopped.
 */
#include "Zip/Archive.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/types.h>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"

namespace ovrix {

// Takes over the open stream in the configuration; from here on the archive is responsible for
// closing it.
Archive::Archive(platform::URL url, AccessMode accessMode, std::optional<TextEncoding> preferredEncoding,
                 BackingConfiguration configuration)
    : url_(std::move(url)),
      accessMode_(accessMode),
      preferredEncoding_(preferredEncoding),
      archiveFile_(configuration.file),
      endOfCentralDirectoryRecord_(std::move(configuration.endOfCentralDirectoryRecord)),
      zip64EndOfCentralDirectory_(std::move(configuration.zip64EndOfCentralDirectory)),
      memoryFile_(std::move(configuration.memoryFile)) {}

// The body runs before the members are destroyed, so an in-memory stream is closed while
// memoryFile_ still holds its MemoryFile.
Archive::~Archive() {
    if (archiveFile_) std::fclose(archiveFile_);
}

std::shared_ptr<Archive> Archive::make(const platform::URL& url, AccessMode accessMode,
                                       std::optional<TextEncoding> preferredEncoding, mode_t permissions,
                                       std::string* whyNot) {
    auto configuration = makeBackingConfiguration(url, accessMode, permissions, whyNot);
    if (!configuration) return nullptr;
    // The constructor is private, which rules out make_shared. The shared_ptr is required, because
    // makeIterator() calls shared_from_this().
    return std::shared_ptr<Archive>(new Archive(url, accessMode, preferredEncoding, std::move(*configuration)));
}

std::shared_ptr<Archive> Archive::make(Data data, AccessMode accessMode,
                                       std::optional<TextEncoding> preferredEncoding) {
    // This scheme is what isMemoryArchive() later tests for.
    auto url = platform::URL::fromString(std::string(memoryURLScheme) + "://");
    if (!url) return nullptr;
    auto configuration = makeBackingConfiguration(std::move(data), accessMode);
    if (!configuration) return nullptr;
    return std::shared_ptr<Archive>(new Archive(*url, accessMode, preferredEncoding, std::move(*configuration)));
}

std::optional<Archive::BackingConfiguration> Archive::makeBackingConfiguration(const platform::URL& url,
                                                                               AccessMode mode, mode_t permissions,
                                                                               std::string* whyNot) {
    const std::string path = url.path();
    const auto fail = [whyNot](std::string reason) -> std::optional<BackingConfiguration> {
        if (whyNot) *whyNot = std::move(reason);
        return std::nullopt;
    };
    // A new archive starts as a lone end record on disk, then goes through the same open and scan
    // as an existing one.
    if (mode == AccessMode::create) {
        try {
            platform::FileManager::defaultManager().writeData(path, EndOfCentralDirectoryRecord().data().bytes(),
                                                              {.withoutOverwriting = true, .permissions = permissions});
        } catch (const platform::Error& error) {
            return fail(platform::systemReason(error));
        }
    }
    // Create mode also uses "rb+": a "wb+" open would truncate the end record just written.
    std::FILE* file = std::fopen(path.c_str(), mode == AccessMode::read ? "rb" : "rb+");
    if (!file) return fail(std::strerror(errno));
    // Buffering is chosen before the first read: changing it after I/O has no defined meaning.
    setvbuf(file, nullptr, _IOFBF, static_cast<std::size_t>(defaultPOSIXBufferSize));
    errno = 0;
    auto records = scanForEndOfCentralDirectoryRecord(file);
    if (!records) {
        // errno counts only if the stream reports an error, and it is saved before fclose can
        // change it. An empty reason therefore means the scan failed without a read error.
        const int error = std::ferror(file) ? errno : 0;
        std::fclose(file);
        return fail(error != 0 ? std::strerror(error) : "");
    }
    // A stream open for update needs a repositioning between a read and a following write; this
    // also leaves it at the start.
    if (mode != AccessMode::read) fseeko(file, 0, SEEK_SET);
    return BackingConfiguration{file, std::move(records->first), std::move(records->second), nullptr};
}

std::optional<Archive::BackingConfiguration> Archive::makeBackingConfiguration(Data data, AccessMode mode) {
    auto memoryFile = MemoryFile::make(std::move(data));
    const char* streamMode = mode == AccessMode::create ? "wb+" : mode == AccessMode::read ? "rb" : "rb+";
    std::FILE* file = memoryFile->open(streamMode);
    if (!file) return std::nullopt;
    // Here the empty end record goes through the stream itself, and the scan's first seek provides
    // the repositioning C requires between writing and reading.
    if (mode == AccessMode::create) {
        const Data empty = EndOfCentralDirectoryRecord().data();
        std::fwrite(empty.data(), empty.size(), 1, file);
    }
    auto records = scanForEndOfCentralDirectoryRecord(file);
    if (!records) {
        std::fclose(file);
        return std::nullopt;
    }
    if (mode != AccessMode::read) fseeko(file, 0, SEEK_SET);
    return BackingConfiguration{file, std::move(records->first), std::move(records->second), std::move(memoryFile)};
}

// Gives the end record and, if present, the ZIP64 pair; no value when the stream is too short,
// cannot be read or has no signature. It moves the stream position, so callers must seek before
// relying on it.
std::optional<std::pair<EndOfCentralDirectoryRecord, std::optional<ZIP64EndOfCentralDirectory>>>
Archive::scanForEndOfCentralDirectoryRecord(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return std::nullopt;
    const off_t length = ftello(file);
    if (length < minEndOfCentralDirectoryOffset) return std::nullopt;
    // Backwards through the tail in blocks: the signature nearest to the end, at least 22 bytes before it.
    constexpr std::int64_t blockSize = 64 * 1024;
    // The 3 extra bytes let a signature that starts at a block's last candidate be read whole.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize) + 3);
    std::int64_t searchEnd = length - minEndOfCentralDirectoryOffset;  // last candidate start
    std::optional<std::int64_t> found;
    while (searchEnd >= 0 && !found) {
        // For a 200000-byte file and a 22-byte minimum, searchEnd is 199978, blockStart 134443 and
        // readLength 65539, which exactly fills the buffer. The next block's last candidate is
        // 134442.
        const std::int64_t blockStart = std::max<std::int64_t>(0, searchEnd - blockSize + 1);
        const std::int64_t readLength = searchEnd - blockStart + 4;  // candidates need their 4 bytes
        if (fseeko(file, blockStart, SEEK_SET) != 0) return std::nullopt;
        const std::size_t got = std::fread(block.data(), 1, static_cast<std::size_t>(readLength), file);
        if (std::ferror(file)) return std::nullopt;
        for (std::int64_t p = searchEnd; p >= blockStart; --p) {
            const auto i = static_cast<std::size_t>(p - blockStart);
            // After a short read, candidates whose four bytes did not all arrive are skipped, so
            // stale buffer contents are not compared.
            if (i + 4 > got) continue;
            if (block[i] == 0x50 && block[i + 1] == 0x4B && block[i + 2] == 0x05 && block[i + 3] == 0x06) {
                found = p;
                break;
            }
        }
        // Candidate ranges do not overlap, yet a signature across a boundary is still seen through
        // the extra bytes. After the block at 0 this becomes -1 and ends the loop.
        searchEnd = blockStart - 1;
    }
    if (!found) return std::nullopt;
    const auto offset = static_cast<std::uint64_t>(*found);
    // If the record at the nearest signature cannot be read, opening fails; the search does not
    // resume further back.
    auto record = Data::readStruct<EndOfCentralDirectoryRecord>(file, offset);
    if (!record) return std::nullopt;
    auto zip64 = scanForZIP64EndOfCentralDirectory(file, offset);
    return std::make_pair(std::move(*record), std::move(zip64));
}

// Expects the ZIP64 record, its locator and the end record back to back, and computes both
// positions from the sizes instead of following the offset stored in the locator. With the
// format's 20-byte locator and 56-byte record, an end record at 1000 puts them at 980 and 924.
std::optional<ZIP64EndOfCentralDirectory> Archive::scanForZIP64EndOfCentralDirectory(std::FILE* file,
                                                                                     std::uint64_t eocdOffset) {
    // The offsets are unsigned, so this check and the one below must come before the subtractions,
    // which would otherwise wrap to huge values.
    if (static_cast<std::uint64_t>(ZIP64EndOfCentralDirectoryLocator::size) >= eocdOffset) return std::nullopt;
    const std::uint64_t locatorOffset = eocdOffset - ZIP64EndOfCentralDirectoryLocator::size;
    if (static_cast<std::uint64_t>(ZIP64EndOfCentralDirectoryRecord::size) >= locatorOffset) return std::nullopt;
    const std::uint64_t recordOffset = locatorOffset - ZIP64EndOfCentralDirectoryRecord::size;
    auto locator = Data::readStruct<ZIP64EndOfCentralDirectoryLocator>(file, locatorOffset);
    if (!locator) return std::nullopt;
    auto record = Data::readStruct<ZIP64EndOfCentralDirectoryRecord>(file, recordOffset);
    if (!record) return std::nullopt;
    return ZIP64EndOfCentralDirectory{std::move(*record), std::move(*locator)};
}

// The ZIP64 record takes precedence whenever it was found. The two getters below choose the same
// way, so count, size and offset come from one record.
std::uint64_t Archive::totalNumberOfEntriesInCentralDirectory() const noexcept {
    if (zip64EndOfCentralDirectory_) return zip64EndOfCentralDirectory_->record.totalNumberOfEntriesInCentralDirectory;
    return endOfCentralDirectoryRecord_.totalNumberOfEntriesInCentralDirectory;
}

std::uint64_t Archive::sizeOfCentralDirectory() const noexcept {
    if (zip64EndOfCentralDirectory_) return zip64EndOfCentralDirectory_->record.sizeOfCentralDirectory;
    return endOfCentralDirectoryRecord_.sizeOfCentralDirectory;
}

std::uint64_t Archive::offsetToStartOfCentralDirectory() const noexcept {
    if (zip64EndOfCentralDirectory_) return zip64EndOfCentralDirectory_->record.offsetToStartOfCentralDirectory;
    return endOfCentralDirectoryRecord_.offsetToStartOfCentralDirectory;
}

bool Archive::isMemoryArchive() const noexcept { return url_.scheme() == memoryURLScheme; }

std::optional<Data> Archive::data() const {
    if (!memoryFile_) return std::nullopt;
    return memoryFile_->data();
}

std::FILE* Archive::stream() const {
    // A removal whose replacement failed leaves no usable stream behind.
    if (!archiveFile_) platform::raise(ArchiveError::unreadableArchive);
    return archiveFile_;
}

// The count and start offset are copied here, so an iterator does not follow later changes to the
// archive's end records.
Archive::Iterator Archive::makeIterator() {
    return Iterator(shared_from_this(), totalNumberOfEntriesInCentralDirectory(), offsetToStartOfCentralDirectory());
}

// Reads one central directory record, the local header it points to and, if flagged, the data
// descriptor behind the entry's data, then combines them into an entry.
std::optional<Entry> Archive::Iterator::next() {
    endedAtEncryptedEntry_ = false;
    if (index_ >= total_) return std::nullopt;
    std::FILE* file = archive_->archiveFile_;
    // A missing stream ends the iteration quietly, where stream() would throw.
    if (!file) return std::nullopt;
    auto central = Data::readStruct<CentralDirectoryStructure>(file, position_);
    if (!central) return std::nullopt;
    const std::uint64_t localOffset = central->effectiveRelativeOffsetOfLocalHeader();
    auto local = Data::readStruct<LocalFileHeader>(file, localOffset);
    if (!local) return std::nullopt;
    std::optional<DataDescriptor<std::uint32_t>> descriptor;
    std::optional<DataDescriptor<std::uint64_t>> zip64Descriptor;
    if (central->usesDataDescriptor()) {
        // The descriptor follows the stored bytes, so their length is needed: the compressed size
        // for a compressed entry, the uncompressed size for one stored as is.
        const std::uint64_t dataSize = central->compressionMethod != rawValue(CompressionMethod::none)
                                           ? central->effectiveCompressedSize()
                                           : central->effectiveUncompressedSize();
        std::uint64_t at = localOffset;
        // Uses the local header's own name and extra lengths, which may differ from the central
        // record's. With a 30-byte header at 0, a 5-byte name, no extra field and 100 data bytes,
        // the descriptor is at 135. The sizes come from the file, so a sum that overflows leaves
        // both descriptors empty.
        const bool fits = !__builtin_add_overflow(at, LocalFileHeader::size + local->fileNameLength +
                                                          local->extraFieldLength, &at) &&
                          !__builtin_add_overflow(at, dataSize, &at);
        if (fits) {
            // ZIP64 entries have 64-bit sizes in the descriptor, so the wrong width would misread
            // its fields.
            if (central->isZIP64()) {
                zip64Descriptor = Data::readStruct<DataDescriptor<std::uint64_t>>(file, at);
            } else {
                descriptor = Data::readStruct<DataDescriptor<std::uint32_t>>(file, at);
            }
        }
    }
    // Records vary in length: a 46-byte fixed part with a 5-byte name and nothing else moves the
    // position by 51. This happens before the entry is built, so position() is already past the
    // record even when Entry::make gives none.
    position_ += static_cast<std::uint64_t>(CentralDirectoryStructure::size) + central->fileNameLength +
                 central->extraFieldLength + central->fileCommentLength;
    ++index_;
    // Has to be read before central is moved from in the next statement.
    endedAtEncryptedEntry_ = central->isEncrypted();
    return Entry::make(std::move(*central), std::move(*local), std::move(descriptor), std::move(zip64Descriptor));
}

// Scans from the first record on each call, so cost grows with the number of entries. The search
// stops at the first step that gives none, and entries behind that point are not found.
std::optional<Entry> Archive::operator[](std::string_view path) {
    auto iterator = makeIterator();
    while (auto entry = iterator.next()) {
        // A preferred encoding given at opening decides how names are decoded; otherwise the entry
        // chooses for itself.
        const std::string name = preferredEncoding_ ? entry->path(*preferredEncoding_) : entry->path();
        if (canonicallyEqual(name, path)) return entry;
    }
    return std::nullopt;
}

}  // namespace ovrix
