// Appending entries, rolling a failed add back, and the progress unit counts.
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"

namespace ovrix {

// One relative path does two jobs: joined to `baseURL` it finds the item on disk, and unchanged it
// becomes the name recorded in the archive.
void Archive::addEntry(const std::string& path, const platform::URL& baseURL, CompressionMethod compressionMethod,
                       std::int64_t bufferSize, ProgressPtr progress) {
    addEntryFromFile(path, baseURL.appendingPathComponent(path), compressionMethod, bufferSize, std::move(progress));
}

// Classifies the item with a single lstat and passes the general `addEntry` a provider that yields
// its bytes: file content in blocks, an empty chunk for a directory, the target path for a link.
// Nothing is written to the archive before that call, so an error thrown earlier leaves it
// unchanged.
void Archive::addEntryFromFile(const std::string& path, const platform::URL& fileURL,
                               CompressionMethod compressionMethod, std::int64_t bufferSize, ProgressPtr progress) {
    const std::string itemPath = fileURL.path();
    // One lstat answers everything the entry records of the item.
    struct stat status {};
    // lstat does not follow links, so a link is archived as a link even when its target is gone.
    // Any lstat failure, whatever its errno, is reported as fileReadNoSuchFile.
    if (!fileURL.isFileURL() || lstat(itemPath.c_str(), &status) != 0) {
        throw platform::FileError(platform::FileErrorCode::fileReadNoSuchFile, itemPath);
    }
    const Entry::EntryType type = Entry::entryType(static_cast<std::uint16_t>(status.st_mode));
    // Links are exempt because only their target string is read, not the file they point to.
    if (type != Entry::EntryType::symlink && !platform::FileManager::defaultManager().isReadableFile(itemPath)) {
        throw platform::FileError(platform::FileErrorCode::fileReadNoPermission, url_.path());
    }
    const platform::Date modificationDate = FileManager::modificationDate(status);
    if (type != Entry::EntryType::directory && status.st_size < 0) {
        throw platform::FileError(platform::FileErrorCode::fileReadTooLarge, itemPath);
    }
    // The st_size of a directory describes its own storage on disk, so 0 is recorded instead. For
    // a link st_size is the length of the target path, which is what the provider below delivers.
    const std::int64_t uncompressedSize = type == Entry::EntryType::directory ? 0 : status.st_size;
    const auto permissions = static_cast<std::uint16_t>(status.st_mode);
    switch (type) {
        case Entry::EntryType::file: {
            // Devices, sockets and FIFOs would be recorded as files, and reading a FIFO can block forever.
            if ((permissions & S_IFMT) != S_IFREG) throw platform::PosixError(ENOTSUP, itemPath);
            // O_NOFOLLOW makes the open fail if the file was replaced by a link after the lstat.
            const int fd = ::open(itemPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            std::FILE* item = fd < 0 ? nullptr : fdopen(fd, "rb");
            if (!item) {
                // errno is saved first because close may overwrite it. The descriptor is closed by
                // hand only when fdopen failed; after a success the FILE owns it.
                const int error = errno;
                if (fd >= 0) ::close(fd);
                throw FileManager::posixError(error, url_.path());
            }
            // Closes the FILE both on a normal return and when `addEntry` throws.
            struct Closer {
                std::FILE* file;
                ~Closer() { std::fclose(file); }
            } closer{item};
            // Reads the file front to back, never more than asked, so a growing file adds nothing.
            const auto provider = [item, bufferSize](std::int64_t, std::int64_t count) {
                // The position argument is ignored because the stream advances by itself. With a
                // count of 100,000 and a `bufferSize` of 16,384, one call reads at most 16,384
                // bytes.
                return Data::readChunk(std::min(count, bufferSize), item);
            };
            addEntry(path, type, uncompressedSize, modificationDate, permissions, compressionMethod, bufferSize,
                     std::move(progress), provider);
            return;
        }
        case Entry::EntryType::directory: {
            // A trailing slash marks a directory in a ZIP: "docs" becomes "docs/", and "docs/" is
            // kept as it is.
            const std::string name = !path.empty() && path.back() == '/' ? path : path + "/";
            addEntry(name, type, uncompressedSize, modificationDate, permissions, compressionMethod, bufferSize,
                     std::move(progress), [](std::int64_t, std::int64_t) { return Data(); });
            return;
        }
        case Entry::EntryType::symlink: {
            // The target is read when the data is written, not at the lstat. If the link changed
            // in between and the length differs, the size check in `addEntry` rejects the entry.
            const auto provider = [itemPath](std::int64_t, std::int64_t) {
                return Data::fromString(platform::FileManager::defaultManager().destinationOfSymbolicLink(itemPath));
            };
            addEntry(path, type, uncompressedSize, modificationDate, permissions, compressionMethod, bufferSize,
                     std::move(progress), provider);
            return;
        }
    }
}

// Writes the new entry over the old central directory, then puts that directory back behind it
// with one more record and new end records. The local header is written twice: first to reserve
// its space, then again once the CRC-32 and compressed size are known.
void Archive::addEntry(const std::string& path, Entry::EntryType type, std::int64_t uncompressedSize,
                       platform::Date modificationDate, std::optional<std::uint16_t> permissions,
                       CompressionMethod compressionMethod, std::int64_t bufferSize, ProgressPtr progress,
                       const Data::Provider& provider) {
    // These checks come before any write and outside the try block, so a rejected call needs no
    // rollback.
    if (accessMode_ == AccessMode::read) platform::raise(ArchiveError::unwritableArchive);
    if (bufferSize < 1) platform::raise(ArchiveError::invalidBufferSize);
    if (uncompressedSize < 0) platform::raise(ArchiveError::invalidEntrySize);
    // The ZIP header keeps the name length in 16 bits, so the limit applies to bytes, not
    // characters.
    if (!isValidUTF8(path) || path.size() > maxUInt16) platform::raise(ArchiveError::invalidEntryPath);
    std::FILE* file = stream();
    // Directories and links are stored uncompressed, whatever method the caller asked for.
    const CompressionMethod method = type == Entry::EntryType::file ? compressionMethod : CompressionMethod::none;
    if (progress) {
        progress->setTotalUnitCount(type == Entry::EntryType::directory ? defaultDirectoryUnitCount : uncompressedSize);
    }
    // Copies of the end records as they are now; `rollback` writes them out again if the add
    // fails.
    const EndOfCentralDirectoryRecord savedRecord = endOfCentralDirectoryRecord_;
    const std::optional<ZIP64EndOfCentralDirectory> savedZIP64 = zip64EndOfCentralDirectory_;
    const auto [start, directorySize] = checkedCentralDirectoryRange();
    if (!Data::seek(file, start)) platform::raise(DataError::unreadableFile);
    // The entry is about to overwrite these bytes on disk, so they are held in memory, both for
    // rewriting behind the entry and for a rollback.
    const Data centralDirectory = Data::readChunk(static_cast<std::int64_t>(directorySize), file);
    if (centralDirectory.size() != directorySize) platform::raise(DataError::unreadableFile);
    // The read moved the position past the directory. A C update stream also needs a seek between
    // reading and writing.
    if (!Data::seek(file, start)) platform::raise(DataError::unreadableFile);
    const std::uint64_t entryStart = static_cast<std::uint64_t>(ftello(file));
    const DOSDateTime dateTime = fileModificationDateTime(modificationDate);
    // Deflate can grow data slightly; an entry that may reach the 32-bit limit takes the ZIP64 form
    // in both header writes.
    const auto declared = static_cast<std::uint64_t>(uncompressedSize);
    // Deciding once keeps both headers the same length; a longer second header would run into the
    // entry's data. Example for deflate: 4,292,870,144 declared bytes add 2,096,128 and 1,024 of
    // slack, 4,294,967,296 in total, so the ZIP64 form is taken although the size itself fits in
    // 32 bits.
    const bool zip64Form = declared >= maxUncompressedSize ||
                           (method == CompressionMethod::deflate && declared + (declared >> 11) + 1024 >= maxUInt32);
    try {
        // The CRC-32 and compressed size are zero for now, because they are known only after the
        // data has been written.
        writeLocalFileHeader(path, method, {declared, 0}, 0, dateTime, zip64Form);
        std::int64_t provided = 0;
        // Counts the bytes the provider really returned, so they can be compared with the declared
        // size afterwards.
        const Data::Provider countingProvider = [&](std::int64_t position, std::int64_t count) {
            Data chunk = provider(position, count);
            provided += static_cast<std::int64_t>(chunk.size());
            return chunk;
        };
        const WrittenData written = writeEntry(uncompressedSize, type, method, bufferSize, progress, countingProvider);
        // An entry whose data does not match its declared size (a file that changed while it was read)
        // would be unreadable.
        if (type != Entry::EntryType::directory && provided != uncompressedSize) {
            platform::raise(ArchiveError::invalidEntrySize);
        }
        // The stream now stands just behind the data, where the directory will go. The position is
        // kept because the next seek goes back to the header.
        const std::uint64_t directoryStart = static_cast<std::uint64_t>(ftello(file));
        if (!Data::seek(file, entryStart)) platform::raise(DataError::unwritableFile);
        const LocalFileHeader header = writeLocalFileHeader(
            path, method, {declared, static_cast<std::uint64_t>(written.sizeWritten)}, written.crc32, dateTime,
            zip64Form);
        if (!Data::seek(file, directoryStart)) platform::raise(DataError::unwritableFile);
        Data::writeLargeChunk(centralDirectory.bytes(), directorySize, bufferSize, file);
        // Without permissions from the caller, the default depends on whether the entry is a
        // directory.
        const std::uint16_t effectivePermissions =
            permissions.value_or(type == Entry::EntryType::directory ? defaultDirectoryPermissions
                                                                     : defaultFilePermissions);
        const CentralDirectoryStructure record = writeCentralDirectoryStructure(
            header, entryStart, FileManager::externalFileAttributesForEntry(type, effectivePermissions));
        const std::uint64_t endStart = static_cast<std::uint64_t>(ftello(file));
        auto records = writeEndOfCentralDirectory(record, directoryStart, endStart, ModifyOperation::add);
        // What the stream still buffers is part of the archive: a failed flush is a failed add.
        flushOrThrow();
        // The members are replaced only after the flush succeeded, so they do not describe records
        // that failed to reach the file.
        endOfCentralDirectoryRecord_ = std::move(records.first);
        zip64EndOfCentralDirectory_ = std::move(records.second);
    } catch (...) {
        // Every failed add puts the archive back as it was; a failed rollback reports its own error.
        std::exception_ptr failure = std::current_exception();
        rollback(entryStart, centralDirectory, bufferSize, savedRecord, savedZIP64);
        std::rethrow_exception(failure);
    }
}

// Cuts the archive where the failed entry began, which is where the old directory stood, and
// writes the old directory, the ZIP64 end data if there was any, and the end record back in that
// order.
void Archive::rollback(std::uint64_t localFileHeaderStart, const Data& centralDirectory, std::int64_t bufferSize,
                       const EndOfCentralDirectoryRecord& endOfCentralDirectoryRecord,
                       const std::optional<ZIP64EndOfCentralDirectory>& zip64EndOfCentralDirectory) {
    std::FILE* file = stream();
    // Bytes still buffered from the failed add must leave the stream before the cut; flushed
    // later, they would land in the restored archive. The result is ignored because those bytes
    // are discarded anyway.
    std::fflush(file);
    // An earlier write error is sticky; the rollback's own writes decide its outcome.
    std::clearerr(file);
    if (memoryFile_) {
        memoryFile_->truncate(static_cast<std::size_t>(localFileHeaderStart));
    } else if (ftruncate(fileno(file), static_cast<off_t>(localFileHeaderStart)) != 0) {
        platform::raise(DataError::unwritableFile);
    }
    // Truncating does not move the stream position, which may now lie beyond the end; writing
    // there would leave a gap.
    if (!Data::seek(file, localFileHeaderStart)) platform::raise(DataError::unwritableFile);
    Data::writeLargeChunk(centralDirectory.bytes(), centralDirectory.size(), bufferSize, file);
    if (zip64EndOfCentralDirectory) Data::write(zip64EndOfCentralDirectory->data().bytes(), file);
    Data::write(endOfCentralDirectoryRecord.data().bytes(), file);
    flushOrThrow();
}

// Files and links count one unit per byte; a directory has no data and gets a fixed count. An item
// that cannot be examined gives -1 instead of an exception, while running out of memory is passed
// on.
std::int64_t Archive::totalUnitCountForAddingItem(const platform::URL& url) const {
    try {
        if (FileManager::typeForItem(url) == Entry::EntryType::directory) return defaultDirectoryUnitCount;
        return FileManager::fileSizeForItem(url);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return -1;
    }
}

// The total may be -1 here if the item could not be examined; `addEntry` sets the total again once
// it has the declared size.
Archive::ProgressPtr Archive::makeProgressForAddingItem(const platform::URL& url) const {
    return platform::Progress::withTotalUnitCount(totalUnitCountForAddingItem(url));
}

// Units are uncompressed bytes, the same measure by which progress advances when a file entry is
// read.
std::int64_t Archive::totalUnitCountForReading(const Entry& entry) const {
    if (entry.type() == Entry::EntryType::directory) return defaultDirectoryUnitCount;
    const std::uint64_t size = entry.uncompressedSize();
    // A size beyond the signed range is refused when the entry is read.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        // Casting a larger value to the signed type would make it negative, so it is clamped.
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(size);
}

Archive::ProgressPtr Archive::makeProgressForReading(const Entry& entry) const {
    return platform::Progress::withTotalUnitCount(totalUnitCountForReading(entry));
}

// Counts the bytes before the central directory that do not belong to the removed entry. With the
// directory at 10,000 and an entry of 1,500 bytes, the total is 8,500.
std::int64_t Archive::totalUnitCountForRemoving(const Entry& entry) const {
    const std::uint64_t offset = offsetToStartOfCentralDirectory();
    const std::uint64_t local = entry.localSize();
    // Only a damaged archive has an entry larger than everything before its directory.
    if (local > offset) return 0;
    // The check above keeps this unsigned subtraction from wrapping around to a huge number.
    const std::uint64_t count = offset - local;
    return count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(count);
}

Archive::ProgressPtr Archive::makeProgressForRemoving(const Entry& entry) const {
    return platform::Progress::withTotalUnitCount(totalUnitCountForRemoving(entry));
}

}  // namespace ovrix
