#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>
#include <utility>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Progress.hpp"
#include "platform/foundation/URL.hpp"
#include "Zip/ArchiveError.hpp"
#include "Zip/Compression.hpp"
#include "Zip/Constants.hpp"
#include "Zip/DOSDateTime.hpp"
#include "Zip/Data.hpp"
#include "Zip/EndOfCentralDirectoryRecord.hpp"
#include "Zip/Entry.hpp"
#include "Zip/MemoryFile.hpp"
#include "Zip/TextEncoding.hpp"
#include "Zip/ZIP64.hpp"

namespace ovrix {

// A ZIP archive over one C stdio stream, on disk or in memory. The central directory is read lazily,
// one record per step of an iteration. Used by one thread at a time; only a progress object's
// cancelled flag may be set from elsewhere.
class Archive : public std::enable_shared_from_this<Archive> {
public:
    using ArchiveError = ovrix::ArchiveError;
    using EndOfCentralDirectoryRecord = ovrix::EndOfCentralDirectoryRecord;
    using ZIP64EndOfCentralDirectoryRecord = ovrix::ZIP64EndOfCentralDirectoryRecord;
    using ZIP64EndOfCentralDirectoryLocator = ovrix::ZIP64EndOfCentralDirectoryLocator;
    using ZIP64EndOfCentralDirectory = ovrix::ZIP64EndOfCentralDirectory;
    using ProgressPtr = std::shared_ptr<platform::Progress>;

    enum class AccessMode : unsigned { create = 0, read = 1, update = 2 };
    enum class Version : std::uint16_t { v20 = 20, v45 = 45 };
    enum class ModifyOperation : int { remove = -1, add = 1 };

    struct BackingConfiguration {
        std::FILE* file = nullptr;
        EndOfCentralDirectoryRecord endOfCentralDirectoryRecord;
        std::optional<ZIP64EndOfCentralDirectory> zip64EndOfCentralDirectory;
        std::shared_ptr<MemoryFile> memoryFile;
    };

    // Iterates the central directory: each step gives the next entry, none at the end or at the first
    // unreadable record (and none again on every later step). Keeps the archive alive.
    class Iterator {
    public:
        std::optional<Entry> next();
        // Whether the last step gave none because its record, readable, describes an encrypted entry.
        bool endedAtEncryptedEntry() const noexcept { return endedAtEncryptedEntry_; }
        // Where the next central directory record would be read.
        std::uint64_t position() const noexcept { return position_; }

    private:
        friend class Archive;
        Iterator(std::shared_ptr<Archive> archive, std::uint64_t total, std::uint64_t position)
            : archive_(std::move(archive)), total_(total), position_(position) {}
        std::shared_ptr<Archive> archive_;
        std::uint64_t total_;
        std::uint64_t position_;
        std::uint64_t index_ = 0;
        bool endedAtEncryptedEntry_ = false;
    };

    // For range-for: stops at the first step that gives none.
    class EntryCursor {
    public:
        const Entry& operator*() const { return *current_; }
        const Entry* operator->() const { return &*current_; }
        EntryCursor& operator++() {
            current_ = iterator_->next();
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return !current_.has_value(); }

    private:
        friend class Archive;
        explicit EntryCursor(Iterator iterator) : iterator_(std::move(iterator)) { current_ = iterator_->next(); }
        std::optional<Iterator> iterator_;
        std::optional<Entry> current_;
    };

    // Opening yields nullptr on every failure; `whyNot`, when given, then says what the system
    // answered (empty when the file is no archive). In create mode the file is made with
    // `permissions` (before the umask) from its first byte.
    static std::shared_ptr<Archive> make(const platform::URL& url, AccessMode accessMode,
                                         std::optional<TextEncoding> preferredEncoding = std::nullopt,
                                         mode_t permissions = 0666, std::string* whyNot = nullptr);
    static std::shared_ptr<Archive> make(Data data, AccessMode accessMode,
                                         std::optional<TextEncoding> preferredEncoding = std::nullopt);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const platform::URL& url() const noexcept { return url_; }
    AccessMode accessMode() const noexcept { return accessMode_; }
    std::optional<TextEncoding> preferredEncoding() const noexcept { return preferredEncoding_; }
    std::FILE* archiveFile() const noexcept { return archiveFile_; }
    const EndOfCentralDirectoryRecord& endOfCentralDirectoryRecord() const noexcept {
        return endOfCentralDirectoryRecord_;
    }
    const std::optional<ZIP64EndOfCentralDirectory>& zip64EndOfCentralDirectory() const noexcept {
        return zip64EndOfCentralDirectory_;
    }
    std::uint64_t totalNumberOfEntriesInCentralDirectory() const noexcept;
    std::uint64_t sizeOfCentralDirectory() const noexcept;
    std::uint64_t offsetToStartOfCentralDirectory() const noexcept;

    bool isMemoryArchive() const noexcept;
    // The buffer of an in-memory archive; none for one on disk.
    std::optional<Data> data() const;

    Iterator makeIterator();
    EntryCursor begin() { return EntryCursor(makeIterator()); }
    std::default_sentinel_t end() const noexcept { return {}; }
    // The first entry whose path equals `path` as Unicode text.
    std::optional<Entry> operator[](std::string_view path);

    static std::optional<BackingConfiguration> makeBackingConfiguration(const platform::URL& url, AccessMode mode,
                                                                        mode_t permissions = 0666,
                                                                        std::string* whyNot = nullptr);
    static std::optional<BackingConfiguration> makeBackingConfiguration(Data data, AccessMode mode);
    static std::optional<std::pair<EndOfCentralDirectoryRecord, std::optional<ZIP64EndOfCentralDirectory>>>
    scanForEndOfCentralDirectoryRecord(std::FILE* file);

    // Adding. The item at `baseURL` + `path` (the path is also the entry's name).
    void addEntry(const std::string& path, const platform::URL& baseURL,
                  CompressionMethod compressionMethod = CompressionMethod::none,
                  std::int64_t bufferSize = defaultWriteChunkSize, ProgressPtr progress = nullptr);
    // The item at `fileURL`, stored under `path`.
    void addEntryFromFile(const std::string& path, const platform::URL& fileURL,
                          CompressionMethod compressionMethod = CompressionMethod::none,
                          std::int64_t bufferSize = defaultWriteChunkSize, ProgressPtr progress = nullptr);
    // An entry of the given type and size from the bytes the provider returns.
    void addEntry(const std::string& path, Entry::EntryType type, std::int64_t uncompressedSize,
                  platform::Date modificationDate, std::optional<std::uint16_t> permissions,
                  CompressionMethod compressionMethod, std::int64_t bufferSize, ProgressPtr progress,
                  const Data::Provider& provider);

    std::int64_t totalUnitCountForAddingItem(const platform::URL& url) const;
    ProgressPtr makeProgressForAddingItem(const platform::URL& url) const;
    std::int64_t totalUnitCountForReading(const Entry& entry) const;
    ProgressPtr makeProgressForReading(const Entry& entry) const;
    std::int64_t totalUnitCountForRemoving(const Entry& entry) const;
    ProgressPtr makeProgressForRemoving(const Entry& entry) const;

    // Extraction; each returns the CRC-32 of what was read, for the caller to compare.
    std::uint32_t extract(const Entry& entry, const platform::URL& url,
                          std::int64_t bufferSize = defaultReadChunkSize, bool skipCRC32 = false,
                          ProgressPtr progress = nullptr);
    std::uint32_t extract(const Entry& entry, const Data::Consumer& consumer,
                          std::int64_t bufferSize = defaultReadChunkSize, bool skipCRC32 = false,
                          ProgressPtr progress = nullptr);
    std::uint32_t readUncompressed(const Entry& entry, std::int64_t bufferSize, bool skipCRC32, ProgressPtr progress,
                                   const Data::Consumer& consumer);
    std::uint32_t readCompressed(const Entry& entry, std::int64_t bufferSize, bool skipCRC32, ProgressPtr progress,
                                 const Data::Consumer& consumer);

    // Removal: every other entry is copied into an intermediate archive that then takes this one's place.
    void remove(const Entry& entry, std::int64_t bufferSize = defaultReadChunkSize, ProgressPtr progress = nullptr);

private:
    friend class FileManager;
    Archive(platform::URL url, AccessMode accessMode, std::optional<TextEncoding> preferredEncoding,
            BackingConfiguration configuration);
    static std::optional<ZIP64EndOfCentralDirectory> scanForZIP64EndOfCentralDirectory(std::FILE* file,
                                                                                       std::uint64_t eocdOffset);
    std::FILE* stream() const;

    // Extraction below a root that link targets must stay inside.
    std::uint32_t extract(const Entry& entry, const platform::URL& url, const platform::URL& containmentRoot,
                          std::int64_t bufferSize, bool skipCRC32, ProgressPtr progress);

    struct WrittenData {
        std::int64_t sizeWritten = 0;
        std::uint32_t crc32 = 0;
    };
    struct EntrySizes {
        std::uint64_t uncompressed = 0;
        std::uint64_t compressed = 0;
    };
    WrittenData writeEntry(std::int64_t uncompressedSize, Entry::EntryType type, CompressionMethod compressionMethod,
                           std::int64_t bufferSize, const ProgressPtr& progress, const Data::Provider& provider);
    WrittenData writeUncompressed(std::int64_t size, std::int64_t bufferSize, const ProgressPtr& progress,
                                  const Data::Provider& provider);
    WrittenData writeCompressed(std::int64_t size, std::int64_t bufferSize, const ProgressPtr& progress,
                                const Data::Provider& provider);
    WrittenData writeSymbolicLink(std::int64_t size, const Data::Provider& provider);
    // `zip64Form` keeps both writes of one header the same length.
    LocalFileHeader writeLocalFileHeader(const std::string& path, CompressionMethod compressionMethod,
                                         EntrySizes size, std::uint32_t checksum, DOSDateTime modificationDateTime,
                                         bool zip64Form);
    CentralDirectoryStructure writeCentralDirectoryStructure(const LocalFileHeader& localFileHeader,
                                                             std::uint64_t relativeOffset,
                                                             std::uint32_t externalFileAttributes);
    std::pair<EndOfCentralDirectoryRecord, std::optional<ZIP64EndOfCentralDirectory>> writeEndOfCentralDirectory(
        const CentralDirectoryStructure& centralDirectoryStructure, std::uint64_t startOfCentralDirectory,
        std::uint64_t startOfEndOfCentralDirectory, ModifyOperation operation);
    // The records that close a directory of `totalNumberOfEntries` records, from this archive's own.
    std::pair<EndOfCentralDirectoryRecord, std::optional<ZIP64EndOfCentralDirectory>> makeEndOfCentralDirectory(
        std::uint64_t totalNumberOfEntries, std::uint64_t sizeOfCentralDirectory,
        std::uint64_t startOfCentralDirectory, std::uint64_t startOfEndOfCentralDirectory) const;
    static LocalFileHeader makeLocalFileHeader(const std::string& path, CompressionMethod compressionMethod,
                                               EntrySizes size, std::uint32_t checksum,
                                               DOSDateTime modificationDateTime, bool zip64Form);
    static CentralDirectoryStructure makeCentralDirectoryStructure(const LocalFileHeader& localFileHeader,
                                                                   std::uint64_t relativeOffset,
                                                                   std::uint32_t externalFileAttributes);
    // An item to pack, with what one lstat said of it (or the error it gave).
    struct PackedItem {
        std::string entryPath;
        std::string itemPath;
        struct stat status {};
        int statusError = 0;
        ProgressPtr progress;
    };
    // Appends the items to an archive on disk, each entry as `addEntryFromFile` would, but reading and
    // writing in large blocks and writing the central directory once at the end. After a failure the
    // archive holds the entries before the failed one.
    void addItems(const std::vector<PackedItem>& items, CompressionMethod compressionMethod);
    void rollback(std::uint64_t localFileHeaderStart, const Data& centralDirectory, std::int64_t bufferSize,
                  const EndOfCentralDirectoryRecord& endOfCentralDirectoryRecord,
                  const std::optional<ZIP64EndOfCentralDirectory>& zip64EndOfCentralDirectory);
    void flushOrThrow();
    std::uint64_t fileLength();
    // Where the recorded central directory starts and how long it is, checked to lie inside the file
    // before anything is read into memory on its word.
    struct CentralDirectoryRange {
        std::uint64_t start;
        std::uint64_t size;
    };
    CentralDirectoryRange checkedCentralDirectoryRange();

    std::pair<std::shared_ptr<Archive>, std::optional<platform::URL>> makeTempArchive();
    static CentralDirectoryStructure updateOffsetInCentralDirectory(const CentralDirectoryStructure& record,
                                                                    std::uint64_t updatedOffset);
    void replaceCurrentArchive(Archive& archive);

    platform::URL url_;
    AccessMode accessMode_;
    std::optional<TextEncoding> preferredEncoding_;
    std::FILE* archiveFile_ = nullptr;
    EndOfCentralDirectoryRecord endOfCentralDirectoryRecord_;
    std::optional<ZIP64EndOfCentralDirectory> zip64EndOfCentralDirectory_;
    std::shared_ptr<MemoryFile> memoryFile_;
};

template <>
inline std::optional<Archive::AccessMode> fromRawValue<Archive::AccessMode>(unsigned raw) noexcept {
    if (raw <= 2) return static_cast<Archive::AccessMode>(raw);
    return std::nullopt;
}

template <>
inline std::optional<Archive::Version> fromRawValue<Archive::Version>(std::uint16_t raw) noexcept {
    if (raw == 20) return Archive::Version::v20;
    if (raw == 45) return Archive::Version::v45;
    return std::nullopt;
}

template <>
inline std::optional<Archive::ModifyOperation> fromRawValue<Archive::ModifyOperation>(int raw) noexcept {
    if (raw == -1) return Archive::ModifyOperation::remove;
    if (raw == 1) return Archive::ModifyOperation::add;
    return std::nullopt;
}

}  // namespace ovrix
