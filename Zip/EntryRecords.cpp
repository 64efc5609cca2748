/*
 * Converts local file headers and central directory records between their byte form and structs.
 * Decoding checks the length and signature of the fixed part, then asks the provider once for the
 * variable-length tail, cuts it up by the declared lengths and looks for a ZIP64 block in the
 * extra field. That search is steered by validFields, so sizes and offset have to be set before it
 * runs. The effective getters choose between a raw field and its ZIP64 counterpart, while data()
 * writes the raw fields back in the order they are decoded.
 */
#include "Zip/EntryRecords.hpp"

#include <new>

#include "Zip/ByteWriter.hpp"

namespace ovrix {

namespace {
using Field = ZIP64ExtendedInformation::Field;

// Wraps the one block found in a vector, so the result is either none or a list of exactly one
// element. Whatever else the extra field holds stays in the raw bytes.
std::optional<std::vector<ZIP64ExtendedInformation>> scanExtraFields(const Data& extra,
                                                                     const std::vector<Field>& fields) {
    auto block = ZIP64ExtendedInformation::scanForZIP64Field(extra, fields);
    if (!block) return std::nullopt;
    return std::vector<ZIP64ExtendedInformation>{*block};
}

// Asks the provider once for the variable-length parts; none when it fails or answers short or long.
// Running out is not a record that cannot be read: it goes on.
std::optional<Data> readTail(const AdditionalDataProvider& provider, std::int64_t count) {
    try {
        Data tail = provider(count);
        // The callers slice the tail by the declared lengths without further checks, so an answer
        // of any other length has to stop here.
        if (static_cast<std::int64_t>(tail.size()) != count) return std::nullopt;
        return tail;
    } catch (const std::bad_alloc&) {
        // Has to stand before the catch-all, which would otherwise swallow it.
        throw;
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

// Stores the values as given. The two length fields are not compared with the buffers, and
// extraFields is not derived from extraFieldData, so the caller has to keep them consistent.
LocalFileHeader LocalFileHeader::make(std::uint16_t versionNeededToExtract, std::uint16_t generalPurposeBitFlag,
                                      std::uint16_t compressionMethod, std::uint16_t lastModFileTime,
                                      std::uint16_t lastModFileDate, std::uint32_t crc32, std::uint32_t compressedSize,
                                      std::uint32_t uncompressedSize, std::uint16_t fileNameLength,
                                      std::uint16_t extraFieldLength, Data fileNameData, Data extraFieldData,
                                      std::optional<std::vector<ZIP64ExtendedInformation>> extraFields) {
    LocalFileHeader h;
    h.versionNeededToExtract = versionNeededToExtract;
    h.generalPurposeBitFlag = generalPurposeBitFlag;
    h.compressionMethod = compressionMethod;
    h.lastModFileTime = lastModFileTime;
    h.lastModFileDate = lastModFileDate;
    h.crc32 = crc32;
    h.compressedSize = compressedSize;
    h.uncompressedSize = uncompressedSize;
    h.fileNameLength = fileNameLength;
    h.extraFieldLength = extraFieldLength;
    h.fileNameData = std::move(fileNameData);
    h.extraFieldData = std::move(extraFieldData);
    h.extraFields = std::move(extraFields);
    return h;
}

std::optional<LocalFileHeader> LocalFileHeader::decode(const Data& data, const AdditionalDataProvider& provider) {
    // The last fixed field starts at 28 and takes two bytes, so exactly 30 bytes cover all the
    // reads below.
    if (static_cast<std::int64_t>(data.size()) != size) return std::nullopt;
    if (data.scanValue<std::uint32_t>(0) != localFileHeaderStructSignature) return std::nullopt;
    LocalFileHeader h;
    h.versionNeededToExtract = data.scanValue<std::uint16_t>(4);
    h.generalPurposeBitFlag = data.scanValue<std::uint16_t>(6);
    h.compressionMethod = data.scanValue<std::uint16_t>(8);
    h.lastModFileTime = data.scanValue<std::uint16_t>(10);
    h.lastModFileDate = data.scanValue<std::uint16_t>(12);
    h.crc32 = data.scanValue<std::uint32_t>(14);
    h.compressedSize = data.scanValue<std::uint32_t>(18);
    h.uncompressedSize = data.scanValue<std::uint32_t>(22);
    h.fileNameLength = data.scanValue<std::uint16_t>(26);
    h.extraFieldLength = data.scanValue<std::uint16_t>(28);
    const std::int64_t n = h.fileNameLength;
    const std::int64_t e = h.extraFieldLength;
    // Name and extra field come in one read: lengths 8 and 20 ask for 28 bytes, of which [0, 8) is
    // the name and [8, 28) the extra field. Both lengths are 16-bit values widened to 64 bits, so
    // the sum cannot overflow.
    auto tail = readTail(provider, n + e);
    if (!tail) return std::nullopt;
    h.fileNameData = Data(tail->begin(), tail->begin() + n);
    h.extraFieldData = Data(tail->begin() + n, tail->begin() + n + e);
    // Has to follow the size fields, which validFields looks at. Finding no ZIP64 block leaves
    // extraFields at none and does not fail the decode.
    h.extraFields = scanExtraFields(h.extraFieldData, h.validFields());
    return h;
}

// Field order and widths mirror decode: 30 bytes, then name and extra field. The stored length
// fields go out as they are, not recomputed from the buffers.
Data LocalFileHeader::data() const {
    ByteWriter out(static_cast<std::size_t>(size) + fileNameData.size() + extraFieldData.size());
    out.put(localFileHeaderSignature)
        .put(versionNeededToExtract)
        .put(generalPurposeBitFlag)
        .put(compressionMethod)
        .put(lastModFileTime)
        .put(lastModFileDate)
        .put(crc32)
        .put(compressedSize)
        .put(uncompressedSize)
        .put(fileNameLength)
        .put(extraFieldLength)
        .append(fileNameData.bytes())
        .append(extraFieldData.bytes());
    return out.take();
}

// A ZIP64 block carries only the values whose slot in the record is filled with ones, and does not
// label them. This list therefore tells the scan what to expect, in the block's own order:
// uncompressed before compressed size.
std::vector<Field> LocalFileHeader::validFields() const {
    std::vector<Field> fields;
    if (uncompressedSize == maxUInt32) fields.push_back(Field::uncompressedSize);
    if (compressedSize == maxUInt32) fields.push_back(Field::compressedSize);
    return fields;
}

// Copies the values shared with the local header, so both records agree on name, method, times,
// CRC and sizes. Only the extra field, the attributes and the offset come from the caller;
// comment, disk number and internal attributes keep their zero defaults.
CentralDirectoryStructure CentralDirectoryStructure::make(const LocalFileHeader& localFileHeader,
                                                          std::uint32_t fileAttributes, std::uint32_t relativeOffset,
                                                          ExtraField extraField) {
    CentralDirectoryStructure c;
    // The high byte, 3, is what OSType calls unix. It makes readers take the upper half of
    // externalFileAttributes as a POSIX mode.
    c.versionMadeBy = 0x0315;
    c.versionNeededToExtract = localFileHeader.versionNeededToExtract;
    c.generalPurposeBitFlag = localFileHeader.generalPurposeBitFlag;
    c.compressionMethod = localFileHeader.compressionMethod;
    c.lastModFileTime = localFileHeader.lastModFileTime;
    c.lastModFileDate = localFileHeader.lastModFileDate;
    c.crc32 = localFileHeader.crc32;
    c.compressedSize = localFileHeader.compressedSize;
    c.uncompressedSize = localFileHeader.uncompressedSize;
    c.fileNameLength = localFileHeader.fileNameLength;
    c.fileNameData = localFileHeader.fileNameData;
    c.extraFieldLength = extraField.length;
    c.extraFieldData = std::move(extraField.data);
    c.externalFileAttributes = fileAttributes;
    c.relativeOffsetOfLocalHeader = relativeOffset;
    // Scanned last, because validFields depends on the sizes and the offset set above.
    c.extraFields = scanExtraFields(c.extraFieldData, c.validFields());
    return c;
}

// Works on a copy, so the old record stays untouched. A given ZIP64 block becomes the entire extra
// field; without one the old bytes are kept.
CentralDirectoryStructure CentralDirectoryStructure::make(
    const CentralDirectoryStructure& old, const std::optional<ZIP64ExtendedInformation>& zip64ExtendedInformation,
    std::uint32_t relativeOffset) {
    CentralDirectoryStructure c = old;
    if (zip64ExtendedInformation) {
        c.extraFieldData = zip64ExtendedInformation->data();
        // 45 is the version that brought ZIP64, and isZIP64 tests for it: 20 is raised to 45,
        // while 63 stays 63.
        c.versionNeededToExtract = std::max<std::uint16_t>(old.versionNeededToExtract, 45);
    } else {
        // Without a ZIP64 block the version must not reach 45, or isZIP64 would report true on the
        // version alone: 45 falls back to 20, and 10 stays 10.
        c.versionNeededToExtract = old.versionNeededToExtract < 45 ? old.versionNeededToExtract : 20;
    }
    // Recomputed because the buffer may have been replaced above, and a reader cuts the tail by
    // this length.
    c.extraFieldLength = static_cast<std::uint16_t>(c.extraFieldData.size());
    c.relativeOffsetOfLocalHeader = relativeOffset;
    c.extraFields = scanExtraFields(c.extraFieldData, c.validFields());
    return c;
}

std::optional<CentralDirectoryStructure> CentralDirectoryStructure::decode(const Data& data,
                                                                           const AdditionalDataProvider& provider) {
    // The last fixed field starts at 42 and takes four bytes, so exactly 46 bytes cover the reads
    // below.
    if (static_cast<std::int64_t>(data.size()) != size) return std::nullopt;
    if (data.scanValue<std::uint32_t>(0) != centralDirectoryStructSignature) return std::nullopt;
    CentralDirectoryStructure c;
    c.versionMadeBy = data.scanValue<std::uint16_t>(4);
    c.versionNeededToExtract = data.scanValue<std::uint16_t>(6);
    c.generalPurposeBitFlag = data.scanValue<std::uint16_t>(8);
    c.compressionMethod = data.scanValue<std::uint16_t>(10);
    c.lastModFileTime = data.scanValue<std::uint16_t>(12);
    c.lastModFileDate = data.scanValue<std::uint16_t>(14);
    c.crc32 = data.scanValue<std::uint32_t>(16);
    c.compressedSize = data.scanValue<std::uint32_t>(20);
    c.uncompressedSize = data.scanValue<std::uint32_t>(24);
    c.fileNameLength = data.scanValue<std::uint16_t>(28);
    c.extraFieldLength = data.scanValue<std::uint16_t>(30);
    c.fileCommentLength = data.scanValue<std::uint16_t>(32);
    c.diskNumberStart = data.scanValue<std::uint16_t>(34);
    c.internalFileAttributes = data.scanValue<std::uint16_t>(36);
    c.externalFileAttributes = data.scanValue<std::uint32_t>(38);
    c.relativeOffsetOfLocalHeader = data.scanValue<std::uint32_t>(42);
    const std::int64_t n = c.fileNameLength;
    const std::int64_t e = c.extraFieldLength;
    const std::int64_t k = c.fileCommentLength;
    // Name, extra field and comment arrive as one block in that order: lengths 5, 0 and 3 give the
    // name at [0, 5), an empty extra field and the comment at [5, 8). Three 16-bit lengths add up
    // to at most 196605.
    auto tail = readTail(provider, n + e + k);
    if (!tail) return std::nullopt;
    c.fileNameData = Data(tail->begin(), tail->begin() + n);
    c.extraFieldData = Data(tail->begin() + n, tail->begin() + n + e);
    c.fileCommentData = Data(tail->begin() + n + e, tail->begin() + n + e + k);
    c.extraFields = scanExtraFields(c.extraFieldData, c.validFields());
    return c;
}

// Has to mirror decode field for field. The extra field is written from extraFieldData; a change
// made to the parsed extraFields alone does not reach the output.
Data CentralDirectoryStructure::data() const {
    ByteWriter out(static_cast<std::size_t>(size) + fileNameData.size() + extraFieldData.size() +
                   fileCommentData.size());
    out.put(centralDirectorySignature)
        .put(versionMadeBy)
        .put(versionNeededToExtract)
        .put(generalPurposeBitFlag)
        .put(compressionMethod)
        .put(lastModFileTime)
        .put(lastModFileDate)
        .put(crc32)
        .put(compressedSize)
        .put(uncompressedSize)
        .put(fileNameLength)
        .put(extraFieldLength)
        .put(fileCommentLength)
        .put(diskNumberStart)
        .put(internalFileAttributes)
        .put(externalFileAttributes)
        .put(relativeOffsetOfLocalHeader)
        .append(fileNameData.bytes())
        .append(extraFieldData.bytes())
        .append(fileCommentData.bytes());
    return out.take();
}

// Adds the two fields a local header lacks, again in the order the block stores them. The disk
// number is 16 bits wide, so its marker is the 16-bit maximum.
std::vector<Field> CentralDirectoryStructure::validFields() const {
    std::vector<Field> fields;
    if (uncompressedSize == maxUInt32) fields.push_back(Field::uncompressedSize);
    if (compressedSize == maxUInt32) fields.push_back(Field::compressedSize);
    if (relativeOffsetOfLocalHeader == maxUInt32) fields.push_back(Field::relativeOffsetOfLocalHeader);
    if (diskNumberStart == maxUInt16) fields.push_back(Field::diskNumberStart);
    return fields;
}

// Hands out a copy of the first block with the ZIP64 header ID; changing it leaves the record as
// it was.
std::optional<ZIP64ExtendedInformation> CentralDirectoryStructure::zip64ExtendedInformation() const {
    if (!extraFields) return std::nullopt;
    for (const auto& field : *extraFields) {
        if (field.headerID == rawValue(ExtraFieldHeaderID::zip64ExtendedInformation)) return field;
    }
    return std::nullopt;
}

// Either sign is enough: a record of version 20 that carries a ZIP64 block counts too. The mask
// compares the low byte alone, so 0x0314 is taken as 20.
bool CentralDirectoryStructure::isZIP64() const {
    return (versionNeededToExtract & 0xFF) >= 45 || zip64ExtendedInformation().has_value();
}

// A zero in the block counts as not given and falls back to the 32-bit field. A raw 0xFFFFFFFF
// with a block value of 5000000000 gives 5000000000; a block value of 0 with a raw 1200 gives
// 1200.
std::uint64_t CentralDirectoryStructure::effectiveCompressedSize() const {
    if (isZIP64()) {
        if (auto z = zip64ExtendedInformation(); z && z->compressedSize != 0) return z->compressedSize;
    }
    return compressedSize;
}

// Decided separately from the compressed size, so one size may come from the block and the other
// from the record.
std::uint64_t CentralDirectoryStructure::effectiveUncompressedSize() const {
    if (isZIP64()) {
        if (auto z = zip64ExtendedInformation(); z && z->uncompressedSize != 0) return z->uncompressedSize;
    }
    return uncompressedSize;
}

// Same fallback as for the sizes: a block value of 0 with a raw offset of 4096 gives 4096.
std::uint64_t CentralDirectoryStructure::effectiveRelativeOffsetOfLocalHeader() const {
    if (isZIP64()) {
        if (auto z = zip64ExtendedInformation(); z && z->relativeOffsetOfLocalHeader != 0) {
            return z->relativeOffsetOfLocalHeader;
        }
    }
    return relativeOffsetOfLocalHeader;
}

}  // namespace ovrix
