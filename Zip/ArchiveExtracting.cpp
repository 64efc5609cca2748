// Reading entries back into files, directories and links, or into a consumer.
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"

namespace ovrix {

namespace {
// Offsets and sizes above this limit are refused before they are cast to a signed type, where they
// would turn negative.
constexpr std::uint64_t maxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Adds cancellation and progress to a consumer. The consumer is captured by reference, so the
// returned function must not outlive it; both callers below use it only during their own call.
Data::Consumer progressAware(const Archive::ProgressPtr& progress, const Data::Consumer& consumer) {
    return [progress, &consumer](std::span<const std::uint8_t> chunk) {
        // Checked before delivery, so once a cancellation is seen the consumer gets no further
        // chunk. Chunks delivered earlier are not taken back.
        if (progress && progress->isCancelled()) platform::raise(ArchiveError::cancelledOperation);
        consumer(chunk);
        if (progress) {
            // Counted after the consumer has returned, so a chunk it failed to take does not show
            // as completed.
            progress->setCompletedUnitCount(progress->completedUnitCount() + static_cast<std::int64_t>(chunk.size()));
        }
    };
}
}  // namespace

// Streams one entry into the consumer and returns its CRC-32. The seek below sets the shared
// stream to the entry's data and the read helpers simply continue from there, so the consumer must
// not move the stream of this archive.
std::uint32_t Archive::extract(const Entry& entry, const Data::Consumer& consumer, std::int64_t bufferSize,
                               bool skipCRC32, ProgressPtr progress) {
    if (bufferSize < 1) platform::raise(ArchiveError::invalidBufferSize);
    std::FILE* file = stream();
    const std::uint64_t offset = entry.dataOffset();
    if (offset > maxSigned) platform::raise(ArchiveError::invalidLocalHeaderDataOffset);
    // A seek that fails would read from wherever the stream happens to be.
    if (!Data::seek(file, offset)) platform::raise(DataError::unreadableFile);
    if (entry.type() == Entry::EntryType::file && entry.uncompressedSize() > maxSigned) {
        platform::raise(ArchiveError::invalidEntrySize);
    }
    if (progress) progress->setTotalUnitCount(totalUnitCountForReading(entry));
    switch (entry.type()) {
        case Entry::EntryType::file: {
            // The method is a raw number from the local header. One that matches no enumerator is
            // refused instead of being read as stored data.
            const auto method = fromRawValue<CompressionMethod>(entry.localFileHeader.compressionMethod);
            if (!method) platform::raise(ArchiveError::invalidCompressionMethod);
            return *method == CompressionMethod::none
                       ? readUncompressed(entry, bufferSize, skipCRC32, progress, consumer)
                       : readCompressed(entry, bufferSize, skipCRC32, progress, consumer);
        }
        case Entry::EntryType::directory:
            // A directory has no data, but the consumer is still called once with an empty chunk;
            // the overload that extracts to a URL creates the directory in that call.
            consumer({});
            if (progress) progress->setCompletedUnitCount(totalUnitCountForReading(entry));
            return 0;
        case Entry::EntryType::symlink: {
            // The adding code stores link targets uncompressed, so the compressed size is the
            // length of the target, read here in one piece.
            const Data target = Data::readChunk(entry.localFileHeader.compressedSize, file);
            const std::uint32_t checksum = target.crc32(0);
            consumer(target.bytes());
            if (progress) progress->setCompletedUnitCount(totalUnitCountForReading(entry));
            return checksum;
        }
    }
    return 0;
}

std::uint32_t Archive::readUncompressed(const Entry& entry, std::int64_t bufferSize, bool skipCRC32,
                                        ProgressPtr progress, const Data::Consumer& consumer) {
    // Stored data has the same length on both sides, so the uncompressed size is also the number
    // of bytes to read.
    const std::uint64_t size = entry.centralDirectoryStructure.effectiveUncompressedSize();
    if (size > maxSigned) platform::raise(ArchiveError::invalidEntrySize);
    std::FILE* file = stream();
    const Data::Consumer wrapped = progressAware(progress, consumer);
    return Data::consumePart(
        static_cast<std::int64_t>(size), bufferSize, skipCRC32,
        [file](std::int64_t, std::int64_t count) {
            Data chunk = Data::readChunk(count, file);
            // Entry data that ends early is a damaged archive, not a shorter entry.
            if (static_cast<std::int64_t>(chunk.size()) != count) platform::raise(DataError::unreadableFile);
            return chunk;
        },
        wrapped);
}

std::uint32_t Archive::readCompressed(const Entry& entry, std::int64_t bufferSize, bool skipCRC32,
                                      ProgressPtr progress, const Data::Consumer& consumer) {
    // This size limits how many compressed bytes are read, while progress advances by the
    // decompressed bytes handed to the consumer.
    const std::uint64_t size = entry.centralDirectoryStructure.effectiveCompressedSize();
    if (size > maxSigned) platform::raise(ArchiveError::invalidEntrySize);
    std::FILE* file = stream();
    const Data::Consumer wrapped = progressAware(progress, consumer);
    return Data::decompress(
        static_cast<std::int64_t>(size), bufferSize, skipCRC32,
        [file](std::int64_t, std::int64_t count) { return Data::readChunk(count, file); }, wrapped);
}

// Without an explicit root, links are confined to the directory that receives the entry: for
// /out/a/link that is /out/a.
std::uint32_t Archive::extract(const Entry& entry, const platform::URL& url, std::int64_t bufferSize, bool skipCRC32,
                               ProgressPtr progress) {
    return extract(entry, url, url.deletingLastPathComponent(), bufferSize, skipCRC32, std::move(progress));
}

// Creates the item at `url` by running the consumer overload with a consumer that fits the entry
// type. `containmentRoot` matters only for links.
std::uint32_t Archive::extract(const Entry& entry, const platform::URL& url, const platform::URL& containmentRoot,
                               std::int64_t bufferSize, bool skipCRC32, ProgressPtr progress) {
    if (bufferSize < 1) platform::raise(ArchiveError::invalidBufferSize);
    const std::string path = url.path();
    const auto& files = platform::FileManager::defaultManager();
    std::uint32_t checksum = 0;
    switch (entry.type()) {
        case Entry::EntryType::file: {
            // Reports an existing item before any parent directory is created; the exclusive open
            // below covers an item that appears after this check.
            if (FileManager::itemExists(url)) {
                throw platform::FileError(platform::FileErrorCode::fileWriteFileExists, path);
            }
            FileManager::createParentDirectoryStructure(url);
            // A new file only: never through a link, never over something that appeared meanwhile.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            std::FILE* destination = fd < 0 ? nullptr : fdopen(fd, "wb+");
            if (!destination) {
                const int error = errno;
                if (fd >= 0) ::close(fd);
                throw FileManager::posixError(error, path);
            }
            try {
                checksum = extract(
                    entry, [destination](std::span<const std::uint8_t> chunk) { Data::write(chunk, destination); },
                    bufferSize, skipCRC32, progress);
            } catch (...) {
                // The handle is closed before the error travels on; what was written so far stays
                // at `path`.
                std::fclose(destination);
                throw;
            }
            // Buffered bytes that cannot be written are a failed extraction.
            if (std::fclose(destination) != 0) platform::raise(DataError::unwritableFile);
            break;
        }
        case Entry::EntryType::directory:
            // The directory is created inside the consumer, on the single empty chunk. Unlike
            // files and links, an existing item is not refused beforehand.
            checksum = extract(
                entry, [&](std::span<const std::uint8_t>) { files.createDirectory(path, true); }, bufferSize,
                skipCRC32, progress);
            break;
        case Entry::EntryType::symlink: {
            if (FileManager::itemExists(url)) {
                throw platform::FileError(platform::FileErrorCode::fileWriteFileExists, path);
            }
            // The link can be created only once its target has been read, so both the checks and
            // the creation happen in the consumer.
            checksum = extract(
                entry,
                [&](std::span<const std::uint8_t> bytes) {
                    const std::string target(bytes.begin(), bytes.end());
                    if (!isValidUTF8(target)) platform::raise(ArchiveError::invalidEntryPath);
                    // A link may not point outside the tree it is extracted into.
                    const platform::URL resolved =
                        url.deletingLastPathComponent().appendingPathComponent(target).standardized();
                    // The target is resolved from the link's own directory, as the system would
                    // do. For /out/a/link with root /out, "../b" gives /out/b and passes, ".."
                    // gives the root itself and passes through the second comparison, and
                    // "../../etc" gives /etc and is refused. Empty and absolute targets are
                    // refused outright.
                    if (target.empty() || target.front() == '/' ||
                        (!isContained(resolved, containmentRoot) &&
                         resolved.path() != containmentRoot.standardized().path())) {
                        platform::raise(ArchiveError::invalidEntryPath);
                    }
                    FileManager::createParentDirectoryStructure(url);
                    files.createSymbolicLink(path, target);
                },
                bufferSize, skipCRC32, progress);
            break;
        }
    }
    // Comes last, when the item exists and its handle is closed, so no later write here can
    // disturb the attributes.
    FileManager::transferAttributes(entry, url);
    return checksum;
}

}  // namespace ovrix
