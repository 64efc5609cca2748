// Writing one entry's data and records, and the end records that close the archive.
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/foundation/Error.hpp"
#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"

namespace ovrix {

namespace {
// Raises instead of returning a flag, so the copy loops stop from inside nested callbacks. Without
// a progress object there is nothing to cancel.
void failIfCancelled(const Archive::ProgressPtr& progress) {
    if (progress && progress->isCancelled()) platform::raise(ArchiveError::cancelledOperation);
}
}  // namespace

// Only files look at compressionMethod and bufferSize; a symlink's target is stored as it is, and
// a directory has no data. The checksum and size returned describe what was written.
Archive::WrittenData Archive::writeEntry(std::int64_t uncompressedSize, Entry::EntryType type,
                                         CompressionMethod compressionMethod, std::int64_t bufferSize,
                                         const ProgressPtr& progress, const Data::Provider& provider) {
    switch (type) {
        case Entry::EntryType::file:
            return compressionMethod == CompressionMethod::deflate
                       ? writeCompressed(uncompressedSize, bufferSize, progress, provider)
                       : writeUncompressed(uncompressedSize, bufferSize, progress, provider);
        case Entry::EntryType::directory:
            // The provider is called even though a directory has no bytes, and its result is
            // dropped.
            provider(0, 0);
            // There are no chunks to count here, so progress jumps straight to its total.
            if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
            return {0, 0};
        case Entry::EntryType::symlink: {
            WrittenData written = writeSymbolicLink(uncompressedSize, provider);
            if (progress) progress->setCompletedUnitCount(progress->totalUnitCount());
            return written;
        }
    }
    return {};
}

// For size 10 and bufferSize 4 the provider is asked for (0, 4), (4, 4) and (8, 2); position then
// reaches 12 and the loop ends. bufferSize must be positive, or position would not advance. A size
// of zero writes nothing and never calls the provider.
Archive::WrittenData Archive::writeUncompressed(std::int64_t size, std::int64_t bufferSize,
                                                const ProgressPtr& progress, const Data::Provider& provider) {
    std::FILE* file = stream();
    WrittenData written;
    std::int64_t position = 0;
    while (position < size) {
        failIfCancelled(progress);
        const std::int64_t count = size - position >= bufferSize ? bufferSize : size - position;
        const Data chunk = provider(position, count);
        // Each checksum is seeded with the one before, so the last covers all chunks as if they
        // were one run.
        written.crc32 = Data::crc32(chunk.bytes(), written.crc32);
        written.sizeWritten += Data::write(chunk.bytes(), file);
        position += bufferSize;
        if (progress) progress->setCompletedUnitCount(written.sizeWritten);
    }
    return written;
}

// Progress counts the bytes taken from the provider, while sizeWritten counts the compressed bytes
// that reach the file, so the two normally differ. Cancellation is checked before each request for
// input.
Archive::WrittenData Archive::writeCompressed(std::int64_t size, std::int64_t bufferSize,
                                              const ProgressPtr& progress, const Data::Provider& provider) {
    std::FILE* file = stream();
    WrittenData written;
    written.crc32 = Data::compress(
        size, bufferSize,
        [&](std::int64_t position, std::int64_t count) {
            failIfCancelled(progress);
            Data chunk = provider(position, count);
            if (progress) progress->setCompletedUnitCount(progress->completedUnitCount() +
                                                          static_cast<std::int64_t>(chunk.size()));
            return chunk;
        },
        [&](std::span<const std::uint8_t> chunk) { written.sizeWritten += Data::write(chunk, file); });
    return written;
}

// The link's target path is the entry's data. It is fetched in a single call, with no chunks and
// no check for cancellation.
Archive::WrittenData Archive::writeSymbolicLink(std::int64_t size, const Data::Provider& provider) {
    const Data target = provider(0, size);
    WrittenData written;
    written.crc32 = target.crc32(0);
    written.sizeWritten = Data::write(target.bytes(), stream());
    return written;
}

// Writes at the stream's current position, so the caller must place the stream first. The header
// is returned because writeCentralDirectoryStructure needs one to build the matching record.
LocalFileHeader Archive::writeLocalFileHeader(const std::string& path, CompressionMethod compressionMethod,
                                              EntrySizes size, std::uint32_t checksum,
                                              DOSDateTime modificationDateTime, bool zip64Form) {
    LocalFileHeader header = makeLocalFileHeader(path, compressionMethod, size, checksum, modificationDateTime, zip64Form);
    Data::write(header.data().bytes(), stream());
    return header;
}

LocalFileHeader Archive::makeLocalFileHeader(const std::string& path, CompressionMethod compressionMethod,
                                             EntrySizes size, std::uint32_t checksum,
                                             DOSDateTime modificationDateTime, bool zip64Form) {
    // size() counts bytes, not characters, and the name length is stored in 16 bits, so a longer
    // path would have its length cut off by the cast below.
    if (!isValidUTF8(path) || path.size() > maxUInt16) platform::raise(ArchiveError::invalidEntryPath);
    const bool needsZIP64 = size.uncompressed >= maxUncompressedSize || size.compressed >= maxCompressedSize;
    // The second write of a header must keep the length of the first.
    if (needsZIP64 && !zip64Form) platform::raise(ArchiveError::invalidEntrySize);
    Data extra;
    std::uint32_t compressed32 = static_cast<std::uint32_t>(size.compressed);
    std::uint32_t uncompressed32 = static_cast<std::uint32_t>(size.uncompressed);
    std::uint16_t version = rawValue(Version::v20);
    // The caller chooses this form, and it holds for small sizes too: an entry of 1000 bytes still
    // gets both markers and a 16-byte block with its two 8-byte sizes. The header's length
    // therefore does not depend on how large the data turns out.
    if (zip64Form) {
        compressed32 = maxUInt32;
        uncompressed32 = maxUInt32;
        version = rawValue(Version::v45);
        extra = ZIP64ExtendedInformation::make(16, size.uncompressed, size.compressed, 0, 0).data();
    }
    Data name = Data::fromString(path);
    // The lengths are taken beforehand because name and extra are moved from in the call below,
    // where arguments have no fixed order of evaluation.
    const auto nameLength = static_cast<std::uint16_t>(name.size());
    const auto extraLength = static_cast<std::uint16_t>(extra.size());
    return LocalFileHeader::make(version, 0x0800, rawValue(compressionMethod), modificationDateTime.time,
                                 modificationDateTime.date, checksum, compressed32, uncompressed32, nameLength,
                                 extraLength, std::move(name), std::move(extra));
}

// Appends at the stream's current position. The record is returned because
// writeEndOfCentralDirectory needs its lengths to adjust the totals.
CentralDirectoryStructure Archive::writeCentralDirectoryStructure(const LocalFileHeader& localFileHeader,
                                                                  std::uint64_t relativeOffset,
                                                                  std::uint32_t externalFileAttributes) {
    CentralDirectoryStructure record =
        makeCentralDirectoryStructure(localFileHeader, relativeOffset, externalFileAttributes);
    Data::write(record.data().bytes(), stream());
    return record;
}

// Moves into a ZIP64 block just those values that the classic fields cannot carry, and writes
// nothing to the file.
CentralDirectoryStructure Archive::makeCentralDirectoryStructure(const LocalFileHeader& localFileHeader,
                                                                 std::uint64_t relativeOffset,
                                                                 std::uint32_t externalFileAttributes) {
    std::optional<std::uint64_t> extraUncompressed;
    std::optional<std::uint64_t> extraCompressed;
    std::optional<std::uint64_t> extraOffset;
    // A marker in the local header means that the real sizes are in its extra field, so they are
    // read back from there.
    if (localFileHeader.uncompressedSize == maxUInt32 || localFileHeader.compressedSize == maxUInt32) {
        using Field = ZIP64ExtendedInformation::Field;
        if (auto block = ZIP64ExtendedInformation::scanForZIP64Field(
                localFileHeader.extraFieldData, {Field::uncompressedSize, Field::compressedSize})) {
            extraUncompressed = block->uncompressedSize;
            extraCompressed = block->compressedSize;
        }
    }
    std::uint32_t offsetField;
    if (relativeOffset >= maxOffsetOfLocalFileHeader) {
        extraOffset = relativeOffset;
        offsetField = maxUInt32;
    } else {
        offsetField = static_cast<std::uint32_t>(relativeOffset);
    }
    // Each value present takes 8 bytes. A local header in ZIP64 form at offset 500 gives 16, with
    // the offset in its classic field; a plain header at an offset past the limit gives 8, for the
    // offset alone.
    const std::uint16_t dataSize = static_cast<std::uint16_t>(
        (extraUncompressed ? 8 : 0) + (extraCompressed ? 8 : 0) + (extraOffset ? 8 : 0));
    CentralDirectoryStructure::ExtraField extraField;
    if (dataSize > 0) {
        // The zeros stand in for absent values, which dataSize does not count.
        extraField.data = ZIP64ExtendedInformation::make(dataSize, extraUncompressed.value_or(0),
                                                         extraCompressed.value_or(0), extraOffset.value_or(0), 0)
                              .data();
        // The extra field also holds the block's own header, which dataSize leaves out.
        extraField.length = static_cast<std::uint16_t>(dataSize + ZIP64ExtendedInformation::headerSize);
    }
    return CentralDirectoryStructure::make(localFileHeader, externalFileAttributes, offsetField, std::move(extraField));
}

// Takes the totals this archive has now and adjusts them by one record: with 100 bytes and 2
// entries, adding a 60-byte record gives 160 and 3. The stream must already stand at
// startOfEndOfCentralDirectory. The archive's own end records are not changed; the caller stores
// the returned pair.
std::pair<EndOfCentralDirectoryRecord, std::optional<ZIP64EndOfCentralDirectory>> Archive::writeEndOfCentralDirectory(
    const CentralDirectoryStructure& centralDirectoryStructure, std::uint64_t startOfCentralDirectory,
    std::uint64_t startOfEndOfCentralDirectory, ModifyOperation operation) {
    const std::uint64_t size = sizeOfCentralDirectory();
    const std::uint64_t count = totalNumberOfEntriesInCentralDirectory();
    // Three 16-bit lengths can add up past 16 bits.
    const std::uint64_t recordLength = static_cast<std::uint64_t>(CentralDirectoryStructure::size) +
                                       centralDirectoryStructure.extraFieldLength +
                                       centralDirectoryStructure.fileNameLength +
                                       centralDirectoryStructure.fileCommentLength;
    std::uint64_t newSize;
    std::uint64_t newCount;
    if (operation == ModifyOperation::add) {
        // Compared by subtraction, because the sum itself could wrap around and look small.
        if (std::numeric_limits<std::uint64_t>::max() - size < recordLength) {
            platform::raise(ArchiveError::invalidCentralDirectorySize);
        }
        if (std::numeric_limits<std::uint64_t>::max() - count < 1) {
            platform::raise(ArchiveError::invalidCentralDirectoryEntryCount);
        }
        newSize = size + recordLength;
        newCount = count + 1;
    } else {
        // Totals smaller than the removed record exist only in a damaged archive.
        if (size < recordLength) platform::raise(ArchiveError::invalidCentralDirectorySize);
        if (count == 0) platform::raise(ArchiveError::invalidCentralDirectoryEntryCount);
        newSize = size - recordLength;
        newCount = count - 1;
    }
    auto records = makeEndOfCentralDirectory(newCount, newSize, startOfCentralDirectory, startOfEndOfCentralDirectory);
    // The ZIP64 records go first: the classic record closes a ZIP file, and readers look for it
    // from the end.
    if (records.second) Data::write(records.second->data().bytes(), stream());
    Data::write(records.first.data().bytes(), stream());
    return records;
}

// Builds the records without writing them. Each total that does not fit its classic field is
// replaced there by the marker.
std::pair<EndOfCentralDirectoryRecord, std::optional<ZIP64EndOfCentralDirectory>> Archive::makeEndOfCentralDirectory(
    std::uint64_t totalNumberOfEntries, std::uint64_t sizeOfCentralDirectory, std::uint64_t startOfCentralDirectory,
    std::uint64_t startOfEndOfCentralDirectory) const {
    const std::uint32_t sizeField = sizeOfCentralDirectory < maxSizeOfCentralDirectory
                                        ? static_cast<std::uint32_t>(sizeOfCentralDirectory)
                                        : maxUInt32;
    const std::uint16_t countField = totalNumberOfEntries < maxTotalNumberOfEntries
                                         ? static_cast<std::uint16_t>(totalNumberOfEntries)
                                         : maxUInt16;
    const std::uint32_t offsetField = startOfCentralDirectory < maxOffsetOfCentralDirectory
                                          ? static_cast<std::uint32_t>(startOfCentralDirectory)
                                          : maxUInt32;
    std::optional<ZIP64EndOfCentralDirectory> zip64;
    // One marker is enough to need the ZIP64 records, which then carry all the totals in full. A
    // count of exactly 65535 equals the marker, so it needs them as well.
    if (countField == maxUInt16 || offsetField == maxUInt32 || sizeField == maxUInt32) {
        ZIP64EndOfCentralDirectory base;
        if (zip64EndOfCentralDirectory_) {
            base = *zip64EndOfCentralDirectory_;
        } else {
            // The zero count, size and offset are placeholders; the calls below supply the real
            // values.
            base.record =
                ZIP64EndOfCentralDirectoryRecord::make(44, 0x0315, rawValue(Version::v45), 0, 0, 0, 0, 0, 0, {});
            base.locator = ZIP64EndOfCentralDirectoryLocator::make(0, 0, 1);
        }
        // The locator points to startOfEndOfCentralDirectory because the ZIP64 record is the first
        // thing written there.
        zip64 = ZIP64EndOfCentralDirectory{
            ZIP64EndOfCentralDirectoryRecord::make(base.record, totalNumberOfEntries, totalNumberOfEntries,
                                                   sizeOfCentralDirectory, startOfCentralDirectory),
            ZIP64EndOfCentralDirectoryLocator::make(base.locator, startOfEndOfCentralDirectory)};
    }
    return {EndOfCentralDirectoryRecord::make(endOfCentralDirectoryRecord_, countField, countField, sizeField,
                                              offsetField),
            std::move(zip64)};
}

// Flushing alone is not enough: a write that failed earlier leaves the stream's error flag set
// even if this flush succeeds. Only the flush sets errno, so only its error carries a system
// message.
void Archive::flushOrThrow() {
    std::FILE* file = stream();
    if (std::fflush(file) != 0) platform::raise(DataError::unwritableFile, std::strerror(errno));
    if (std::ferror(file) > 0) platform::raise(DataError::unwritableFile);
}

// Leaves the stream at the end of the file, so callers must seek before they read or write
// elsewhere.
std::uint64_t Archive::fileLength() {
    std::FILE* file = stream();
    if (fseeko(file, 0, SEEK_END) != 0) platform::raise(DataError::unreadableFile);
    const off_t length = ftello(file);
    if (length < 0) platform::raise(DataError::unreadableFile);
    return static_cast<std::uint64_t>(length);
}

// Checks the recorded offset and size against the real file before they are used, and moves the
// stream to the end through fileLength.
Archive::CentralDirectoryRange Archive::checkedCentralDirectoryRange() {
    const std::uint64_t start = offsetToStartOfCentralDirectory();
    // File positions are signed, so a larger offset could not be sought.
    if (start > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        platform::raise(ArchiveError::invalidCentralDirectoryOffset);
    }
    const std::uint64_t size = sizeOfCentralDirectory();
    const std::uint64_t length = fileLength();
    // The first test keeps length - start from wrapping, and the subtraction avoids a sum that
    // could. With length 1000 and start 900, a size of 200 exceeds the 100 bytes left and raises.
    if (start > length || size > length - start) platform::raise(ArchiveError::invalidCentralDirectorySize);
    return {start, size};
}

}  // namespace ovrix
