/*
 * Converts the ZIP64 structures between their byte layout and plain values. Reading checks the
 * exact length first and gives none on a mismatch; writing puts the fields out in the order in
 * which reading expects them. The extra-field block has a variable layout, so its reader must be
 * told which values are present, whereas the end-of-central-directory record and its locator have
 * fixed offsets. The copying factories serve archives that change: they keep what stays valid and
 * replace counts, sizes or offsets. Stated sizes are stored as given, except in `rebuilt`, which
 * computes its own.
 */
#include "Zip/ZIP64.hpp"

#include <algorithm>

#include "Zip/ByteWriter.hpp"

namespace ovrix {

// `dataSize` is not derived from the values; the caller must pass the byte count that `data` will
// write after the header, for instance 24 for both sizes and an offset.
ZIP64ExtendedInformation ZIP64ExtendedInformation::make(std::uint16_t dataSize, std::uint64_t uncompressedSize,
                                                        std::uint64_t compressedSize,
                                                        std::uint64_t relativeOffsetOfLocalHeader,
                                                        std::uint32_t diskNumberStart) noexcept {
    ZIP64ExtendedInformation value;
    value.dataSize = dataSize;
    value.uncompressedSize = uncompressedSize;
    value.compressedSize = compressedSize;
    value.relativeOffsetOfLocalHeader = relativeOffsetOfLocalHeader;
    value.diskNumberStart = diskNumberStart;
    return value;
}

Data ZIP64ExtendedInformation::data() const {
    // 32 bytes is the largest block: 4 of header, 16 for the two sizes, 8 for the offset and 4 for
    // the disk number.
    ByteWriter out(32);
    out.put(headerID).put(dataSize);
    // The sizes travel as a pair, so a header rewritten with its final compressed size keeps its length.
    if (uncompressedSize != 0 || compressedSize != 0) out.put(uncompressedSize).put(compressedSize);
    // Zero stands for an absent value, so an offset of 0 takes no space in the block.
    if (relativeOffsetOfLocalHeader != 0) out.put(relativeOffsetOfLocalHeader);
    if (diskNumberStart != 0) out.put(diskNumberStart);
    return out.take();
}

// The length must equal the header plus the widths of the flagged values. Flagging the compressed
// size and the offset requires 4 + 8 + 8 = 20 bytes, with the values at 4 and 12. The header ID is
// not checked here; scanForZIP64Field has matched it before it calls this.
std::optional<ZIP64ExtendedInformation> ZIP64ExtendedInformation::decode(const Data& data,
                                                                         const std::vector<Field>& fields) {
    std::int64_t expected = headerSize;
    for (Field field : fields) expected += fieldSize(field);
    if (expected != static_cast<std::int64_t>(data.size())) return std::nullopt;
    ZIP64ExtendedInformation value;
    value.dataSize = data.scanValue<std::uint16_t>(2);
    std::int64_t position = headerSize;
    // Values are read in their fixed layout order, whatever the order of `fields`; `position`
    // moves only past those that are flagged.
    const auto has = [&](Field field) { return std::find(fields.begin(), fields.end(), field) != fields.end(); };
    const auto fits = [&](std::int64_t width) { return position + width <= static_cast<std::int64_t>(data.size()); };
    if (has(Field::uncompressedSize)) {
        if (!fits(8)) return std::nullopt;
        value.uncompressedSize = data.scanValue<std::uint64_t>(position);
        position += 8;
    }
    if (has(Field::compressedSize)) {
        if (!fits(8)) return std::nullopt;
        value.compressedSize = data.scanValue<std::uint64_t>(position);
        position += 8;
    }
    if (has(Field::relativeOffsetOfLocalHeader)) {
        if (!fits(8)) return std::nullopt;
        value.relativeOffsetOfLocalHeader = data.scanValue<std::uint64_t>(position);
        position += 8;
    }
    if (has(Field::diskNumberStart)) {
        if (!fits(4)) return std::nullopt;
        // The disk number comes last in the layout, so `position` needs no further step.
        value.diskNumberStart = data.scanValue<std::uint32_t>(position);
    }
    return value;
}

// Walks the area block by block, using each stated size to find the next header. In a 21-byte
// area, a foreign block with 5 data bytes ends at 9, and a ZIP64 block with 8 data bytes then
// spans 9 to 21. If that first ZIP64 block does not fit the flags the result is none; later blocks
// are not tried.
std::optional<ZIP64ExtendedInformation> ZIP64ExtendedInformation::scanForZIP64Field(const Data& data,
                                                                                    const std::vector<Field>& fields) {
    if (data.empty()) return std::nullopt;
    const std::int64_t count = static_cast<std::int64_t>(data.size());
    std::int64_t offset = 0;
    // Keeps the four header bytes readable. A remainder of four bytes or fewer ends the walk,
    // since it could hold no data part.
    while (offset < count - 4) {
        const auto headerID = data.scanValue<std::uint16_t>(offset);
        const auto size = data.scanValue<std::uint16_t>(offset + 2);
        const std::int64_t next = offset + 4 + size;
        // A block that claims more bytes than the area has ends the scan, before anything is
        // copied from beyond the end.
        if (next > count) return std::nullopt;
        if (headerID == rawValue(ExtraFieldHeaderID::zip64ExtendedInformation)) {
            return decode(Data(data.begin() + offset, data.begin() + next), fields);
        }
        // Moves on by at least the four header bytes, so blocks with an empty data part cannot
        // stall the loop.
        offset = next;
    }
    return std::nullopt;
}

std::optional<ZIP64ExtendedInformation> ZIP64ExtendedInformation::rebuilt(
    const std::optional<ZIP64ExtendedInformation>& information, std::uint64_t offset) {
    if (!information) return std::nullopt;
    ZIP64ExtendedInformation value = *information;
    value.headerID = rawValue(ExtraFieldHeaderID::zip64ExtendedInformation);
    // An offset below the limit is set to 0, which makes `data` leave it out; from the limit
    // upwards the block carries it.
    value.relativeOffsetOfLocalHeader = offset >= maxOffsetOfLocalFileHeader ? offset : 0;
    // The stated size must match what `data` writes, and that writes the two sizes as a pair.
    std::uint32_t size = 0;
    if (value.uncompressedSize != 0 || value.compressedSize != 0) size += 16;
    if (value.relativeOffsetOfLocalHeader != 0) size += 8;
    if (value.diskNumberStart != 0) size += 4;
    // An empty block would be only a header, so none is returned instead. Otherwise the sum is 28
    // at most and fits the 16-bit field.
    if (size == 0) return std::nullopt;
    value.dataSize = static_cast<std::uint16_t>(size);
    return value;
}

ZIP64EndOfCentralDirectoryRecord ZIP64EndOfCentralDirectoryRecord::make(
    std::uint64_t sizeOfRecord, std::uint16_t versionMadeBy, std::uint16_t versionNeededToExtract,
    std::uint32_t numberOfDisk, std::uint32_t numberOfDiskStart, std::uint64_t totalNumberOfEntriesOnDisk,
    std::uint64_t totalNumberOfEntriesInCentralDirectory, std::uint64_t sizeOfCentralDirectory,
    std::uint64_t offsetToStartOfCentralDirectory, Data zip64ExtensibleDataSector) {
    ZIP64EndOfCentralDirectoryRecord r;
    r.sizeOfZIP64EndOfCentralDirectoryRecord = sizeOfRecord;
    r.versionMadeBy = versionMadeBy;
    r.versionNeededToExtract = versionNeededToExtract;
    r.numberOfDisk = numberOfDisk;
    r.numberOfDiskStart = numberOfDiskStart;
    r.totalNumberOfEntriesOnDisk = totalNumberOfEntriesOnDisk;
    r.totalNumberOfEntriesInCentralDirectory = totalNumberOfEntriesInCentralDirectory;
    r.sizeOfCentralDirectory = sizeOfCentralDirectory;
    r.offsetToStartOfCentralDirectory = offsetToStartOfCentralDirectory;
    r.zip64ExtensibleDataSector = std::move(zip64ExtensibleDataSector);
    return r;
}

// Starts from a copy, so versions, disk numbers, the stated record size and the extensible data
// sector carry over; only the signature, counts, size and offset are set anew.
ZIP64EndOfCentralDirectoryRecord ZIP64EndOfCentralDirectoryRecord::make(const ZIP64EndOfCentralDirectoryRecord& record,
                                                                        std::uint64_t numberOfEntriesOnDisk,
                                                                        std::uint64_t numberOfEntriesInCD,
                                                                        std::uint64_t sizeOfCentralDirectory,
                                                                        std::uint64_t offsetToStartOfCD) {
    ZIP64EndOfCentralDirectoryRecord r = record;
    r.zip64EOCDRecordSignature = static_cast<std::uint32_t>(zip64EOCDRecordStructSignature);
    r.totalNumberOfEntriesOnDisk = numberOfEntriesOnDisk;
    r.totalNumberOfEntriesInCentralDirectory = numberOfEntriesInCD;
    r.sizeOfCentralDirectory = sizeOfCentralDirectory;
    r.offsetToStartOfCentralDirectory = offsetToStartOfCD;
    return r;
}

// Accepts exactly the fixed 56 bytes, so a decoded record has an empty extensible data sector. The
// stated record size is taken over as stored.
std::optional<ZIP64EndOfCentralDirectoryRecord> ZIP64EndOfCentralDirectoryRecord::decode(
    const Data& data, const AdditionalDataProvider&) {
    if (static_cast<std::int64_t>(data.size()) != size) return std::nullopt;
    if (data.scanValue<std::uint32_t>(0) != zip64EOCDRecordStructSignature) return std::nullopt;
    ZIP64EndOfCentralDirectoryRecord r;
    r.versionNeededToExtract = data.scanValue<std::uint16_t>(14);
    // 45 means version 4.5 of the ZIP specification, the one that introduced ZIP64; a record
    // asking for less is refused.
    if (r.versionNeededToExtract < 45) return std::nullopt;
    r.sizeOfZIP64EndOfCentralDirectoryRecord = data.scanValue<std::uint64_t>(4);
    r.versionMadeBy = data.scanValue<std::uint16_t>(12);
    r.numberOfDisk = data.scanValue<std::uint32_t>(16);
    r.numberOfDiskStart = data.scanValue<std::uint32_t>(20);
    r.totalNumberOfEntriesOnDisk = data.scanValue<std::uint64_t>(24);
    r.totalNumberOfEntriesInCentralDirectory = data.scanValue<std::uint64_t>(32);
    r.sizeOfCentralDirectory = data.scanValue<std::uint64_t>(40);
    r.offsetToStartOfCentralDirectory = data.scanValue<std::uint64_t>(48);
    return r;
}

Data ZIP64EndOfCentralDirectoryRecord::data() const {
    ByteWriter out(static_cast<std::size_t>(size) + zip64ExtensibleDataSector.size());
    // The order of these calls is the file layout and must match the offsets in `decode`: 4 for
    // the record size, 12 and 14 for the versions, 16 and 20 for the disks, and 24 to 48 for the
    // four 64-bit values.
    out.put(zip64EOCDRecordSignature)
        .put(sizeOfZIP64EndOfCentralDirectoryRecord)
        .put(versionMadeBy)
        .put(versionNeededToExtract)
        .put(numberOfDisk)
        .put(numberOfDiskStart)
        .put(totalNumberOfEntriesOnDisk)
        .put(totalNumberOfEntriesInCentralDirectory)
        .put(sizeOfCentralDirectory)
        .put(offsetToStartOfCentralDirectory)
        .append(zip64ExtensibleDataSector.bytes());
    return out.take();
}

ZIP64EndOfCentralDirectoryLocator ZIP64EndOfCentralDirectoryLocator::make(std::uint32_t diskWithRecordStart,
                                                                          std::uint64_t relativeOffsetOfRecord,
                                                                          std::uint32_t totalNumberOfDisk) noexcept {
    ZIP64EndOfCentralDirectoryLocator l;
    l.numberOfDiskWithZIP64EOCDRecordStart = diskWithRecordStart;
    l.relativeOffsetOfZIP64EOCDRecord = relativeOffsetOfRecord;
    l.totalNumberOfDisk = totalNumberOfDisk;
    return l;
}

// For a record that has moved: the disk numbers stay and only the offset pointing to the record
// changes.
ZIP64EndOfCentralDirectoryLocator ZIP64EndOfCentralDirectoryLocator::make(
    const ZIP64EndOfCentralDirectoryLocator& locator, std::uint64_t offsetOfZIP64EOCDRecord) noexcept {
    ZIP64EndOfCentralDirectoryLocator l = locator;
    l.relativeOffsetOfZIP64EOCDRecord = offsetOfZIP64EOCDRecord;
    return l;
}

// Needs exactly 20 bytes with the locator signature in front; the fields follow at 4, 8 and 16.
std::optional<ZIP64EndOfCentralDirectoryLocator> ZIP64EndOfCentralDirectoryLocator::decode(
    const Data& data, const AdditionalDataProvider&) {
    if (static_cast<std::int64_t>(data.size()) != size) return std::nullopt;
    if (data.scanValue<std::uint32_t>(0) != zip64EOCDLocatorStructSignature) return std::nullopt;
    return make(data.scanValue<std::uint32_t>(4), data.scanValue<std::uint64_t>(8), data.scanValue<std::uint32_t>(16));
}

Data ZIP64EndOfCentralDirectoryLocator::data() const {
    ByteWriter out(static_cast<std::size_t>(size));
    out.put(zip64EOCDLocatorSignature)
        .put(numberOfDiskWithZIP64EOCDRecordStart)
        .put(relativeOffsetOfZIP64EOCDRecord)
        .put(totalNumberOfDisk);
    return out.take();
}

// The record must come before the locator, because the ZIP format places the locator directly
// after it.
Data ZIP64EndOfCentralDirectory::data() const {
    Data bytes = record.data();
    Data tail = locator.data();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

}  // namespace ovrix
