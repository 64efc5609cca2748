/*
 * Maps each archive error code to a short fixed English text. The texts are string literals, so
 * the returned pointer stays valid for the whole run, is not to be freed, and producing it cannot
 * fail.
 */
#include "Zip/ArchiveError.hpp"

namespace ovrix {

const char* describe(ArchiveError error) noexcept {
    // There is no default label, so a compiler can warn when a new enumerator has no text here.
    switch (error) {
        case ArchiveError::unreadableArchive: return "unreadable archive";
        case ArchiveError::unwritableArchive: return "unwritable archive";
        case ArchiveError::invalidEntryPath: return "invalid entry path";
        case ArchiveError::invalidCompressionMethod: return "invalid compression method";
        case ArchiveError::invalidCRC32: return "invalid CRC-32";
        case ArchiveError::cancelledOperation: return "cancelled operation";
        case ArchiveError::invalidBufferSize: return "invalid buffer size";
        case ArchiveError::invalidEntrySize: return "invalid entry size";
        case ArchiveError::invalidLocalHeaderDataOffset: return "invalid local header data offset";
        case ArchiveError::invalidLocalHeaderSize: return "invalid local header size";
        case ArchiveError::invalidCentralDirectoryOffset: return "invalid central directory offset";
        case ArchiveError::invalidCentralDirectorySize: return "invalid central directory size";
        case ArchiveError::invalidCentralDirectoryEntryCount: return "invalid central directory entry count";
        case ArchiveError::missingEndOfCentralDirectoryRecord: return "missing end of central directory record";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is still
    // not null.
    return "archive error";
}

}  // namespace ovrix
