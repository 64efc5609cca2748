/*
 * Declares the ZIP64 parts of an archive: the extra-field block that carries an entry's 64-bit
 * values, and the record and locator that extend the end of the central directory. Each is a plain
 * value type, built by a `make` factory or by a `decode` that returns none for bytes it does not
 * accept, and turned back into bytes by `data`. Members can be changed freely and nothing keeps
 * them consistent, so code that changes a value must also see to the stated sizes and offsets that
 * depend on it.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <vector>

#include "Zip/Constants.hpp"
#include "Zip/Data.hpp"
#include "Zip/DataSerializable.hpp"
#include "Zip/EntryError.hpp"
#include "Zip/RawValue.hpp"

namespace ovrix {

// The 16-bit underlying type matches the width of the ID in the file. Blocks with other IDs are
// stepped over when an area is scanned.
enum class ExtraFieldHeaderID : std::uint16_t { zip64ExtendedInformation = 0x0001 };

// A full specialization in a header has to be marked inline, or each source file including it
// would define it again. A new enumerator needs its own branch here, otherwise its number gives
// none.
template <>
inline std::optional<ExtraFieldHeaderID> fromRawValue<ExtraFieldHeaderID>(std::uint16_t raw) noexcept {
    if (raw == 1) return ExtraFieldHeaderID::zip64ExtendedInformation;
    return std::nullopt;
}

// One typed block of an extra-field area: its ID and the byte count of its data part.
template <class T>
concept ExtensibleDataField = requires(const T& field) {
    { field.headerID } -> std::convertible_to<std::uint16_t>;
    { field.dataSize } -> std::convertible_to<std::uint16_t>;
};

// The ZIP64 extended-information block (header ID 1) of an entry; a value of 0 means "not present".
struct ZIP64ExtendedInformation {
    // Names the values a block is expected to hold. The block itself does not say which are
    // present, so `decode` relies on the caller's list.
    enum class Field { uncompressedSize, compressedSize, relativeOffsetOfLocalHeader, diskNumberStart };
    static constexpr std::int64_t fieldSize(Field field) noexcept { return field == Field::diskNumberStart ? 4 : 8; }
    // The 16-bit ID and the 16-bit data size.
    static constexpr std::uint16_t headerSize = 4;

    std::uint16_t headerID = rawValue(ExtraFieldHeaderID::zip64ExtendedInformation);
    // Counts the bytes after the four-byte header: 16 for the pair of sizes, 8 for the offset, 4
    // for the disk number.
    std::uint16_t dataSize = 0;
    // Either size being nonzero makes `data` write both, so a reader has to flag both to accept
    // the block.
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t relativeOffsetOfLocalHeader = 0;
    std::uint32_t diskNumberStart = 0;

    static ZIP64ExtendedInformation make(std::uint16_t dataSize, std::uint64_t uncompressedSize,
                                         std::uint64_t compressedSize, std::uint64_t relativeOffsetOfLocalHeader,
                                         std::uint32_t diskNumberStart) noexcept;
    // One whole block (header included) holding exactly the flagged values.
    static std::optional<ZIP64ExtendedInformation> decode(const Data& data, const std::vector<Field>& fields);
    // The first ZIP64 block of an extra-field area, parsed with the flagged values.
    static std::optional<ZIP64ExtendedInformation> scanForZIP64Field(const Data& data, const std::vector<Field>& fields);
    // The block of an entry whose local header moved to `offset`; none when nothing remains to carry.
    static std::optional<ZIP64ExtendedInformation> rebuilt(const std::optional<ZIP64ExtendedInformation>& information,
                                                           std::uint64_t offset);
    Data data() const;
    // Compares the ID and the stated size too, so blocks with equal values but different
    // `dataSize` are unequal.
    bool operator==(const ZIP64ExtendedInformation&) const = default;
};
static_assert(ExtensibleDataField<ZIP64ExtendedInformation>);

// The ZIP64 end-of-central-directory record, with 64-bit entry counts, size and offset for the
// central directory.
struct ZIP64EndOfCentralDirectoryRecord {
    // The fixed part only: 4 + 8 + 2 + 2 + 4 + 4 bytes followed by four 8-byte values. The
    // extensible data sector comes on top.
    static constexpr std::int64_t size = 56;
    std::uint32_t zip64EOCDRecordSignature = static_cast<std::uint32_t>(zip64EOCDRecordStructSignature);
    // Written exactly as set; it is not recomputed when the extensible data sector changes.
    std::uint64_t sizeOfZIP64EndOfCentralDirectoryRecord = 0;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeededToExtract = 0;
    std::uint32_t numberOfDisk = 0;
    std::uint32_t numberOfDiskStart = 0;
    std::uint64_t totalNumberOfEntriesOnDisk = 0;
    std::uint64_t totalNumberOfEntriesInCentralDirectory = 0;
    std::uint64_t sizeOfCentralDirectory = 0;
    std::uint64_t offsetToStartOfCentralDirectory = 0;
    // Written after the fixed part; `decode` leaves it empty.
    Data zip64ExtensibleDataSector;

    static ZIP64EndOfCentralDirectoryRecord make(std::uint64_t sizeOfZIP64EndOfCentralDirectoryRecord,
                                                 std::uint16_t versionMadeBy, std::uint16_t versionNeededToExtract,
                                                 std::uint32_t numberOfDisk, std::uint32_t numberOfDiskStart,
                                                 std::uint64_t totalNumberOfEntriesOnDisk,
                                                 std::uint64_t totalNumberOfEntriesInCentralDirectory,
                                                 std::uint64_t sizeOfCentralDirectory,
                                                 std::uint64_t offsetToStartOfCentralDirectory,
                                                 Data zip64ExtensibleDataSector);
    // The record for a central directory that has changed, based on an existing one.
    static ZIP64EndOfCentralDirectoryRecord make(const ZIP64EndOfCentralDirectoryRecord& record,
                                                 std::uint64_t numberOfEntriesOnDisk, std::uint64_t numberOfEntriesInCD,
                                                 std::uint64_t sizeOfCentralDirectory, std::uint64_t offsetToStartOfCD);
    static std::optional<ZIP64EndOfCentralDirectoryRecord> decode(const Data& data, const AdditionalDataProvider&);
    Data data() const;
};

// Tells a reader where the ZIP64 record starts, so its offset must be renewed whenever the record
// moves.
struct ZIP64EndOfCentralDirectoryLocator {
    // 4 bytes of signature, 4 for the disk, 8 for the offset and 4 for the number of disks.
    static constexpr std::int64_t size = 20;
    std::uint32_t zip64EOCDLocatorSignature = static_cast<std::uint32_t>(zip64EOCDLocatorStructSignature);
    std::uint32_t numberOfDiskWithZIP64EOCDRecordStart = 0;
    std::uint64_t relativeOffsetOfZIP64EOCDRecord = 0;
    std::uint32_t totalNumberOfDisk = 0;

    static ZIP64EndOfCentralDirectoryLocator make(std::uint32_t numberOfDiskWithZIP64EOCDRecordStart,
                                                  std::uint64_t relativeOffsetOfZIP64EOCDRecord,
                                                  std::uint32_t totalNumberOfDisk) noexcept;
    static ZIP64EndOfCentralDirectoryLocator make(const ZIP64EndOfCentralDirectoryLocator& locator,
                                                  std::uint64_t offsetOfZIP64EOCDRecord) noexcept;
    static std::optional<ZIP64EndOfCentralDirectoryLocator> decode(const Data& data, const AdditionalDataProvider&);
    Data data() const;
};

// Keeps record and locator together for writing. `data` does not adjust the locator, so its offset
// must already match the place where the record will stand.
struct ZIP64EndOfCentralDirectory {
    ZIP64EndOfCentralDirectoryRecord record;
    ZIP64EndOfCentralDirectoryLocator locator;
    Data data() const;
};

// Stops the build here if a change to either type breaks the interface that DataSerializable
// demands.
static_assert(DataSerializable<ZIP64EndOfCentralDirectoryRecord>);
static_assert(DataSerializable<ZIP64EndOfCentralDirectoryLocator>);

}  // namespace ovrix
