// Removing an entry by copying every other one into an intermediate archive that takes this one's place.
#include <limits>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "Zip/Archive.hpp"
#include "Zip/FileManager.hpp"

namespace ovrix {


// The archive's own file is only read until replaceCurrentArchive runs, so a copy that fails or is
// cancelled leaves its bytes as they were. An entry that is not found raises too, after the other
// entries have been copied.
void Archive::remove(const Entry& entry, std::int64_t bufferSize, ProgressPtr progress) {
    if (accessMode_ == AccessMode::read) platform::raise(ArchiveError::unwritableArchive);
    if (bufferSize < 1) platform::raise(ArchiveError::invalidBufferSize);
    std::FILE* file = stream();
    auto [temporary, directory] = makeTempArchive();
    // Deletes the intermediate directory on every way out of remove, exceptions included. Errors
    // are swallowed because one leaving a destructor would end the program. A memory archive has
    // no directory, so nothing happens.
    struct DirectoryCleanup {
        std::optional<platform::URL> directory;
        bool keep = false;
        ~DirectoryCleanup() {
            if (!directory || keep) return;
            try {
                platform::FileManager::defaultManager().removeItem(directory->path());
            } catch (...) {
            }
        }
    } cleanup{directory};
    if (progress) progress->setTotalUnitCount(totalUnitCountForRemoving(entry));
    std::FILE* target = temporary->stream();
    Data centralDirectory;
    std::optional<CentralDirectoryStructure> removed;
    std::uint64_t kept = 0;
    auto iterator = makeIterator();
    std::uint64_t visited = 0;
    while (auto x = iterator.next()) {
        ++visited;
        // Only the first match is skipped; a second equal entry is copied like any other.
        if (!removed && *x == entry) {
            removed = x->centralDirectoryStructure;
            continue;
        }
        const std::uint64_t start = x->centralDirectoryStructure.effectiveRelativeOffsetOfLocalHeader();
        if (!Data::seek(file, start)) platform::raise(DataError::unreadableFile);
        const std::uint64_t localSize = x->localSize();
        // The copy below counts in signed 64-bit units, so a larger size would turn negative in
        // the cast.
        if (localSize > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            platform::raise(ArchiveError::invalidLocalHeaderSize);
        }
        // Each kept entry's new offset is where it really lands, whatever the old layout was.
        const off_t newOffset = ftello(target);
        if (newOffset < 0) platform::raise(DataError::unwritableFile);
        // The entry's local bytes are copied as they stand, at most bufferSize at a time, so
        // nothing is decompressed or compressed again.
        Data::consumePart(
            static_cast<std::int64_t>(localSize), bufferSize, false,
            [file](std::int64_t, std::int64_t count) {
                Data chunk = Data::readChunk(count, file);
                // A short read means the source ends inside the entry; going on would leave a
                // truncated entry in the copy.
                if (static_cast<std::int64_t>(chunk.size()) != count) platform::raise(DataError::unreadableFile);
                return chunk;
            },
            [&](std::span<const std::uint8_t> chunk) {
                // Cancelling takes effect between chunks: the exception unwinds through cleanup,
                // which deletes the partial copy.
                if (progress && progress->isCancelled()) platform::raise(ArchiveError::cancelledOperation);
                Data::write(chunk, target);
                if (progress) {
                    progress->setCompletedUnitCount(progress->completedUnitCount() +
                                                    static_cast<std::int64_t>(chunk.size()));
                }
            });
        // The rebuilt records are collected in memory because the central directory can be written
        // only after the last entry's data.
        const Data record =
            updateOffsetInCentralDirectory(x->centralDirectoryStructure, static_cast<std::uint64_t>(newOffset)).data();
        centralDirectory.insert(centralDirectory.end(), record.begin(), record.end());
        ++kept;
    }
    // Exactly the one entry must have been skipped and every other one copied.
    if (!removed || visited != totalNumberOfEntriesInCentralDirectory()) {
        // With 5 recorded entries, an iterator that ends after 3 gives visited = 3 and raises
        // here, instead of letting an archive that lost two entries replace this one.
        platform::raise(ArchiveError::invalidCentralDirectoryEntryCount);
    }
    const off_t directoryStart = ftello(target);
    if (directoryStart < 0) platform::raise(DataError::unwritableFile);
    Data::write(centralDirectory.bytes(), target);
    const off_t endStart = ftello(target);
    if (endStart < 0) platform::raise(DataError::unwritableFile);
    // The totals come from what was written: the rebuilt records can differ in length from the old ones.
    const std::uint64_t removedLength = static_cast<std::uint64_t>(CentralDirectoryStructure::size) +
                                        removed->fileNameLength + removed->extraFieldLength +
                                        removed->fileCommentLength;
    // The removed record is added back because writeEndOfCentralDirectory subtracts it again. With
    // two kept records of 120 bytes together and a removed one of 60, the totals go in as 180
    // bytes and 3 entries and come out as 120 and 2.
    const std::uint64_t recordedSize = centralDirectory.size() + removedLength;
    const std::uint64_t recordedCount = kept + 1;
    // The classic fields are clamped rather than cut off: 70000 entries become 65535, where a
    // plain cast would give 4464. The ZIP64 record, if there is one, gets the exact totals below.
    temporary->endOfCentralDirectoryRecord_ = EndOfCentralDirectoryRecord::make(
        endOfCentralDirectoryRecord_,
        static_cast<std::uint16_t>(std::min<std::uint64_t>(recordedCount, maxUInt16)),
        static_cast<std::uint16_t>(std::min<std::uint64_t>(recordedCount, maxUInt16)),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(recordedSize, maxUInt32)),
        endOfCentralDirectoryRecord_.offsetToStartOfCentralDirectory);
    // makeEndOfCentralDirectory builds on the ZIP64 records of the archive it is called on, so the
    // intermediate archive needs this one's.
    temporary->zip64EndOfCentralDirectory_ = zip64EndOfCentralDirectory_;
    if (temporary->zip64EndOfCentralDirectory_) {
        auto& record = temporary->zip64EndOfCentralDirectory_->record;
        record = ZIP64EndOfCentralDirectoryRecord::make(record, recordedCount, recordedCount, recordedSize,
                                                        record.offsetToStartOfCentralDirectory);
    }
    // Called on the intermediate archive, so the end records land in its stream, directly after
    // the central directory just written.
    auto records = temporary->writeEndOfCentralDirectory(*removed, static_cast<std::uint64_t>(directoryStart),
                                                         static_cast<std::uint64_t>(endStart),
                                                         ModifyOperation::remove);
    // Bytes still in the stream's buffer would be missing from the file when it takes the
    // archive's place.
    temporary->flushOrThrow();
    // The intermediate archive gets copies first, because the next two assignments move the
    // records away.
    temporary->endOfCentralDirectoryRecord_ = records.first;
    temporary->zip64EndOfCentralDirectory_ = records.second;
    endOfCentralDirectoryRecord_ = std::move(records.first);
    zip64EndOfCentralDirectory_ = std::move(records.second);
    try {
        replaceCurrentArchive(*temporary);
    } catch (...) {
        // When neither copy stands at the archive's place, the intermediate one is all that is left.
        if (!isMemoryArchive() && !FileManager::itemExists(url_)) cleanup.keep = true;
        throw;
    }
}

// Gives back the directory along with the archive, since the caller has to delete it. A memory
// archive gets an empty memory archive and no directory.
std::pair<std::shared_ptr<Archive>, std::optional<platform::URL>> Archive::makeTempArchive() {
    if (isMemoryArchive()) {
        auto archive = Archive::make(Data(), AccessMode::create, preferredEncoding_);
        if (!archive) platform::raise(ArchiveError::unwritableArchive);
        return {archive, std::nullopt};
    }
    const platform::URL directory = temporaryReplacementDirectoryURL(*this);
    const platform::URL fileURL = directory.appendingPathComponent(platform::ProcessInfo::globallyUniqueString());
    FileManager::createParentDirectoryStructure(fileURL);
    auto archive = Archive::make(fileURL, AccessMode::create);
    if (!archive) {
        // The caller never learns of the directory on this path, so it is deleted here. A failure
        // to delete is ignored so that the error raised is still unwritableArchive.
        try {
            platform::FileManager::defaultManager().removeItem(directory.path());
        } catch (...) {
        }
        platform::raise(ArchiveError::unwritableArchive);
    }
    return {archive, directory};
}

// Works on a copy, so the record passed in keeps its old offset.
CentralDirectoryStructure Archive::updateOffsetInCentralDirectory(const CentralDirectoryStructure& record,
                                                                  std::uint64_t updatedOffset) {
    CentralDirectoryStructure source = record;
    auto block = ZIP64ExtendedInformation::rebuilt(record.zip64ExtendedInformation(), updatedOffset);
    // True when exactly one size is zero. If the block holds an uncompressed size of 5 GiB and no
    // compressed size, and the classic compressed field says 1000, then 1000 moves into the block
    // and the classic field becomes 0xFFFFFFFF.
    if (block && ((block->uncompressedSize == 0) != (block->compressedSize == 0))) {
        // A block written elsewhere may carry one size only, but blocks are written with both: the
        // other size moves into the block too, and its classic field becomes the marker.
        if (block->uncompressedSize == 0) {
            block->uncompressedSize = source.uncompressedSize;
            source.uncompressedSize = maxUInt32;
        } else {
            block->compressedSize = source.compressedSize;
            source.compressedSize = maxUInt32;
        }
    }
    // An offset too large for the classic field is replaced by the marker; the block was rebuilt
    // from the same updatedOffset.
    const std::uint32_t offsetField = updatedOffset < maxOffsetOfLocalFileHeader
                                          ? static_cast<std::uint32_t>(updatedOffset)
                                          : maxUInt32;
    return CentralDirectoryStructure::make(source, block, offsetField);
}

// Expects the other archive to be flushed already. The old stream is closed first, and
// archiveFile_ stays null until a new one is open, so an exception in between leaves no dangling
// pointer.
void Archive::replaceCurrentArchive(Archive& archive) {
    std::fclose(archiveFile_);
    archiveFile_ = nullptr;
    if (isMemoryArchive()) {
        auto buffer = archive.data();
        // Stays empty both when the other archive yields no bytes and when no backing can be made
        // from them, so one check covers the two failures.
        std::optional<BackingConfiguration> configuration;
        if (buffer) configuration = makeBackingConfiguration(std::move(*buffer), AccessMode::update);
        if (!configuration) platform::raise(ArchiveError::unwritableArchive);
        archiveFile_ = configuration->file;
        memoryFile_ = std::move(configuration->memoryFile);
        endOfCentralDirectoryRecord_ = std::move(configuration->endOfCentralDirectoryRecord);
        zip64EndOfCentralDirectory_ = std::move(configuration->zip64EndOfCentralDirectory);
        return;
    }
    const auto& files = platform::FileManager::defaultManager();
    const std::string path = url_.path();
    try {
        files.replaceItem(path, archive.url_.path());
    } catch (const platform::Error&) {
        // If replacing in one step fails, the old file is deleted and the new one moved in. Should
        // the move fail after the deletion, nothing is left at path; remove checks for that and
        // keeps the intermediate directory.
        files.removeItem(path);
        files.moveItem(archive.url_.path(), path);
    }
    // This mode reads and writes an existing file without emptying it.
    archiveFile_ = std::fopen(path.c_str(), "rb+");
    if (!archiveFile_) platform::raise(ArchiveError::unreadableArchive);
}

}  // namespace ovrix
