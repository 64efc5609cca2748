// Packing many items into an archive on disk with few system calls: one lstat per item (made by the
// caller), each file read once into the output buffer, the CRC-32 taken on the block just read, whole
// blocks written, and the central directory written once after the last entry.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "Zip/Archive.hpp"
#include "Zip/BlockWriter.hpp"
#include "Zip/FileManager.hpp"

namespace ovrix {

namespace {
// Called once per block, so a cancellation takes effect between blocks. Without a progress object
// there is nothing to cancel.
void failIfCancelled(const Archive::ProgressPtr& progress) {
    if (progress && progress->isCancelled()) platform::raise(ArchiveError::cancelledOperation);
}

// Closes the descriptor however the scope is left, including by an exception.
struct FileCloser {
    int fileDescriptor;
    ~FileCloser() { ::close(fileDescriptor); }
};

// Makes one successful read, repeating it only when a signal interrupted it. The result may be
// smaller than `count`, and 0 means the end of the file, so callers have to loop.
std::size_t readSome(int fileDescriptor, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fileDescriptor, into, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) platform::raise(DataError::unreadableFile);
    }
}

// Reads `size` bytes of the file into the writer's buffer; the CRC-32 of what was read.
std::uint32_t copyStored(int fileDescriptor, std::int64_t size, BlockWriter& writer,
                         const Archive::ProgressPtr& progress) {
    std::uint32_t checksum = 0;
    std::int64_t copied = 0;
    while (copied < size) {
        failIfCancelled(progress);
        // The file is read straight into the writer's buffer, which avoids a copy; `commit` then
        // hands over exactly the bytes that arrived.
        const std::span<std::uint8_t> space = writer.space();
        // Never asks for more than is still due, so a file that grew adds nothing. With 100,000
        // bytes due and 65,536 of space, a full first read leaves at most 34,464 for the next.
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size - copied, static_cast<std::int64_t>(space.size())));
        const std::size_t got = readSome(fileDescriptor, space.data(), wanted);
        // A file that shrank while it was read would make an unreadable entry.
        if (got == 0) platform::raise(ArchiveError::invalidEntrySize);
        // The previous checksum is passed in as the start value, so the blocks together give the
        // CRC-32 of the whole file.
        checksum = Data::crc32(space.first(got), checksum);
        writer.commit(got);
        copied += static_cast<std::int64_t>(got);
        if (progress) progress->setCompletedUnitCount(copied);
    }
    return checksum;
}

// Carries what the final header needs from the data. The zero defaults fit a directory, which has
// none.
struct Copied {
    std::int64_t sizeWritten = 0;
    std::uint32_t crc32 = 0;
};

// Feeds the file through `Data::compress`, with one callback reading blocks and the other
// appending the output. `provided` counts input and is checked against the declared size;
// `written` counts output and goes into the header.
Copied copyCompressed(int fileDescriptor, std::int64_t size, BlockWriter& writer,
                                    const Archive::ProgressPtr& progress) {
    std::int64_t provided = 0;
    std::int64_t written = 0;
    const std::uint32_t checksum = Data::compress(
        size, static_cast<std::int64_t>(BlockWriter::defaultBlockSize),
        [&](std::int64_t, std::int64_t count) {
            failIfCancelled(progress);
            Data chunk(static_cast<std::size_t>(count));
            std::size_t got = 0;
            // A read may return less than asked before the end of the file, so the chunk is filled
            // until it is full or the file ends.
            while (got < chunk.size()) {
                const std::size_t more = readSome(fileDescriptor, chunk.data() + got, chunk.size() - got);
                if (more == 0) break;
                got += more;
            }
            chunk.resize(got);
            provided += static_cast<std::int64_t>(got);
            if (progress) progress->setCompletedUnitCount(provided);
            return chunk;
        },
        [&](std::span<const std::uint8_t> chunk) {
            writer.append(chunk);
            written += static_cast<std::int64_t>(chunk.size());
        });
    // A file that shrank is noticed only here, after compression, whereas the stored copy stops at
    // its first empty read.
    if (provided != size) platform::raise(ArchiveError::invalidEntrySize);
    return {written, checksum};
}
}  // namespace

// Adds the items in one pass: entries are written from the old directory's start while their
// records collect in memory, and the directory follows once at the end. If an item fails, the
// entries before it stay and the items after it are not tried.
void Archive::addItems(const std::vector<PackedItem>& items, CompressionMethod compressionMethod) {
    // The work is done on a file descriptor, so an archive in memory is refused just like a
    // read-only one.
    if (accessMode_ == AccessMode::read || memoryFile_) platform::raise(ArchiveError::unwritableArchive);
    std::FILE* file = stream();
    // From here on the descriptor is used directly. Bytes still in the stream's buffer would be
    // missed by pread, or written later over the new entries.
    if (std::fflush(file) != 0) platform::raise(DataError::unwritableFile, std::strerror(errno));
    const int fileDescriptor = fileno(file);
    const auto [start, oldDirectorySize] = checkedCentralDirectoryRange();
    Data directory(static_cast<std::size_t>(oldDirectorySize));
    // pread may return less than asked, so each round continues behind what has arrived: after
    // 4,096 of 10,000 bytes, the next read starts at `start` + 4,096. A return of 0 means the file
    // ends inside the directory.
    for (std::size_t got = 0; got < directory.size();) {
        const ssize_t more = ::pread(fileDescriptor, directory.data() + got, directory.size() - got,
                                     static_cast<off_t>(start + got));
        if (more < 0 && errno == EINTR) continue;
        if (more <= 0) platform::raise(DataError::unreadableFile);
        got += static_cast<std::size_t>(more);
    }
    std::uint64_t count = totalNumberOfEntriesInCentralDirectory();

    // Writing begins where the old directory stood, so once the first block is out, `directory` in
    // memory is its only copy.
    BlockWriter writer(fileDescriptor, start);
    // Closes the directory after the entries so far; the archive is whole once this returns.
    const auto finish = [&] {
        // Runs once per successful or failed pass, either after the last item or in the failure
        // path. The offset is taken before appending because the end record has to point to the
        // directory's first byte.
        const std::uint64_t directoryStart = writer.offset();
        writer.append(directory.bytes());
        auto records = makeEndOfCentralDirectory(count, directory.size(), directoryStart, writer.offset());
        if (records.second) writer.append(records.second->data().bytes());
        writer.append(records.first.data().bytes());
        writer.flush();
        // The writer went around the stream, so the stream's position is set to the new end.
        if (!Data::seek(file, writer.offset())) platform::raise(DataError::unwritableFile);
        // Replaced only after the flush and the seek succeeded, so a failed close leaves the old
        // records in the members.
        endOfCentralDirectoryRecord_ = std::move(records.first);
        zip64EndOfCentralDirectory_ = std::move(records.second);
    };

    for (const PackedItem& item : items) {
        // The header is overwritten at this offset, the directory record points to it, and a
        // failure cuts the file back to it.
        const std::uint64_t entryStart = writer.offset();
        try {
            // The caller's lstat error is raised inside the try block, so even then the archive is
            // closed properly around the earlier entries.
            if (item.statusError != 0) {
                throw platform::FileError(platform::FileErrorCode::fileReadNoSuchFile, item.itemPath);
            }
            const struct stat& status = item.status;
            const Entry::EntryType type = Entry::entryType(static_cast<std::uint16_t>(status.st_mode));
            // Only directories are tested here. A file without read permission shows up when it is
            // opened, and a link is not followed.
            if (type == Entry::EntryType::directory &&
                !platform::FileManager::defaultManager().isReadableFile(item.itemPath)) {
                throw platform::FileError(platform::FileErrorCode::fileReadNoPermission, url_.path());
            }
            const std::int64_t size = type == Entry::EntryType::directory ? 0 : status.st_size;
            if (size < 0) throw platform::FileError(platform::FileErrorCode::fileReadTooLarge, item.itemPath);
            const auto permissions = static_cast<std::uint16_t>(status.st_mode);
            const std::string path = type == Entry::EntryType::directory && !item.entryPath.ends_with('/')
                                         ? item.entryPath + "/"
                                         : item.entryPath;
            const CompressionMethod method =
                type == Entry::EntryType::file ? compressionMethod : CompressionMethod::none;
            // Stays -1 for directories and links, which have no content to open; the closer's
            // close(-1) then merely fails with EBADF.
            int itemFile = -1;
            if (type == Entry::EntryType::file) {
                // Devices, sockets and FIFOs would be recorded as files, and reading a FIFO can block forever.
                if ((permissions & S_IFMT) != S_IFREG) throw platform::PosixError(ENOTSUP, item.itemPath);
                itemFile = ::open(item.itemPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                if (itemFile < 0) {
                    // Gives an unreadable file the same error that `addEntryFromFile` raises from
                    // its readability test.
                    if (errno == EACCES) {
                        throw platform::FileError(platform::FileErrorCode::fileReadNoPermission, url_.path());
                    }
                    throw FileManager::posixError(errno, url_.path());
                }
            }
            const FileCloser closer{itemFile};
            const ProgressPtr& progress = item.progress;
            if (progress) {
                progress->setTotalUnitCount(type == Entry::EntryType::directory ? defaultDirectoryUnitCount : size);
            }
            const DOSDateTime dateTime = fileModificationDateTime(FileManager::modificationDate(status));
            const auto declared = static_cast<std::uint64_t>(size);
            const bool zip64Form =
                declared >= maxUncompressedSize ||
                (method == CompressionMethod::deflate && declared + (declared >> 11) + 1024 >= maxUInt32);
            writer.append(makeLocalFileHeader(path, method, {declared, 0}, 0, dateTime, zip64Form).data().bytes());
            Copied written;
            switch (type) {
                case Entry::EntryType::file:
                    if (method == CompressionMethod::deflate) {
                        written = copyCompressed(itemFile, size, writer, progress);
                    } else {
                        // Stored data is as long as its source, and `copyStored` throws if fewer
                        // bytes arrive, so `size` is also the size written.
                        written = {size, copyStored(itemFile, size, writer, progress)};
                    }
                    break;
                case Entry::EntryType::directory:
                    // No bytes flow for a directory, so its progress is completed in one step.
                    if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
                    break;
                case Entry::EntryType::symlink: {
                    const Data target = Data::fromString(
                        platform::FileManager::defaultManager().destinationOfSymbolicLink(item.itemPath));
                    // The link may have changed since the caller's lstat, and a target of another
                    // length would contradict the declared size.
                    if (static_cast<std::int64_t>(target.size()) != size) {
                        platform::raise(ArchiveError::invalidEntrySize);
                    }
                    writer.append(target.bytes());
                    written = {size, target.crc32(0)};
                    if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
                    break;
                }
            }
            const LocalFileHeader header = makeLocalFileHeader(
                path, method, {declared, static_cast<std::uint64_t>(written.sizeWritten)}, written.crc32, dateTime,
                zip64Form);
            // The same path and `zip64Form` give a header of the same length, so it ends exactly
            // where the data begins.
            writer.overwrite(entryStart, header.data().bytes());
            const CentralDirectoryStructure record = makeCentralDirectoryStructure(
                header, entryStart, FileManager::externalFileAttributesForEntry(type, permissions));
            const Data recordBytes = record.data();
            // The record is added last, when the entry is complete, so a failed entry leaves
            // nothing to remove from `directory` or `count`.
            directory.insert(directory.end(), recordBytes.begin(), recordBytes.end());
            ++count;
        } catch (...) {
            // The archive keeps the entries before the failed one; a failure to close it reports its own error.
            const std::exception_ptr failure = std::current_exception();
            writer.rewind(entryStart);
            // Blocks of the failed entry may already be on disk. Without the cut they could remain
            // behind the new end record.
            if (::ftruncate(fileDescriptor, static_cast<off_t>(entryStart)) != 0) {
                platform::raise(DataError::unwritableFile, std::strerror(errno));
            }
            // Closes the archive at the cut. If the third of five items failed, it now holds the
            // first two, and the error of the third is thrown.
            finish();
            std::rethrow_exception(failure);
        }
    }
    // An empty `items` also ends up here and writes the unchanged directory back at its old
    // offset.
    finish();
}

}  // namespace ovrix
