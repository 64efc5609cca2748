/*
 * Holds the sizes, permissions, record signatures and ZIP64 limits that the archive code shares.
 * The signatures are kept as 64-bit values, so a record that stores one in a 32-bit field has to
 * narrow it.
 */
#pragma once

#include <cstdint>

namespace ovrix {

inline constexpr std::int64_t defaultReadChunkSize = 16384;
inline constexpr std::int64_t defaultWriteChunkSize = defaultReadChunkSize;
inline constexpr std::int64_t defaultPOSIXBufferSize = defaultReadChunkSize;
// The leading zero makes these octal: 0644 lets the owner write and everyone read, and 0755 adds
// search permission for directories.
inline constexpr std::uint16_t defaultFilePermissions = 0644;
inline constexpr std::uint16_t defaultDirectoryPermissions = 0755;
inline constexpr std::int64_t defaultDirectoryUnitCount = 1;
// Equals the fixed size of the end record, which starts exactly this far from the file's end when
// its comment is empty.
inline constexpr std::int64_t minEndOfCentralDirectoryOffset = 22;
inline constexpr std::int64_t endOfCentralDirectoryStructSignature = 0x06054b50;
inline constexpr std::int64_t localFileHeaderStructSignature = 0x04034b50;
inline constexpr std::int64_t dataDescriptorStructSignature = 0x08074b50;
inline constexpr std::int64_t centralDirectoryStructSignature = 0x02014b50;
inline constexpr std::int64_t zip64EOCDRecordStructSignature = 0x06064b50;
inline constexpr std::int64_t zip64EOCDLocatorStructSignature = 0x07064b50;
inline constexpr const char* memoryURLScheme = "memory";

// A value takes its ZIP64 form when it reaches the limit of its classic field; the classic field then
// holds the all-ones marker.
inline constexpr std::uint32_t maxUInt32 = 0xFFFFFFFF;
inline constexpr std::uint16_t maxUInt16 = 0xFFFF;
inline constexpr std::uint32_t maxCompressedSize = maxUInt32;
inline constexpr std::uint32_t maxUncompressedSize = maxUInt32;
inline constexpr std::uint32_t maxOffsetOfLocalFileHeader = maxUInt32;
inline constexpr std::uint32_t maxOffsetOfCentralDirectory = maxUInt32;
inline constexpr std::uint32_t maxSizeOfCentralDirectory = maxUInt32;
inline constexpr std::uint16_t maxTotalNumberOfEntries = maxUInt16;

}  // namespace ovrix
