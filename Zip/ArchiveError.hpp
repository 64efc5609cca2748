/*
 * Declares the codes by which archive operations report failure, and the function that gives the
 * text for a code.
 */
#pragma once

#include "platform/foundation/Export.hpp"

namespace ovrix {

// The errors the archive operations throw, as `platform::TypedError<ArchiveError>`.
enum class ArchiveError {
    unreadableArchive,
    unwritableArchive,
    invalidEntryPath,
    invalidCompressionMethod,
    invalidCRC32,
    cancelledOperation,
    invalidBufferSize,
    invalidEntrySize,
    invalidLocalHeaderDataOffset,
    invalidLocalHeaderSize,
    invalidCentralDirectoryOffset,
    invalidCentralDirectorySize,
    invalidCentralDirectoryEntryCount,
    missingEndOfCentralDirectoryRecord,
};
// Returns static text that is never null and that the caller must not free.
OVRIX_API const char* describe(ArchiveError error) noexcept;

}  // namespace ovrix
