/*
 * Holds the records that describe a ZIP entry as plain structs: the header before the data, the
 * optional descriptor after it and the central directory record. Each can be decoded from a
 * fixed-size buffer plus a provider for whatever follows, and turned back into bytes with data().
 * The fields keep the raw values of the archive, markers such as 0xFFFFFFFF included; the
 * effective getters of the central directory record put the ZIP64 values in their place.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Zip/Constants.hpp"
#include "Zip/Data.hpp"
#include "Zip/DataSerializable.hpp"
#include "Zip/ZIP64.hpp"

namespace ovrix {

// The local file header that stands before an entry's data.
struct LocalFileHeader {
    // Bytes of the fixed part; the name and extra field behind it are not counted.
    static constexpr std::int64_t size = 30;
    // Decoding does not assign this: the input has already been compared with the same constant.
    std::uint32_t localFileHeaderSignature = static_cast<std::uint32_t>(localFileHeaderStructSignature);
    std::uint16_t versionNeededToExtract = 0;
    std::uint16_t generalPurposeBitFlag = 0;
    std::uint16_t compressionMethod = 0;
    std::uint16_t lastModFileTime = 0;
    std::uint16_t lastModFileDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    // The length written to the archive, kept apart from fileNameData.size(). Decoding makes the
    // two agree; make stores what it is given.
    std::uint16_t fileNameLength = 0;
    std::uint16_t extraFieldLength = 0;
    Data fileNameData;
    Data extraFieldData;
    // Parsed view of extraFieldData, limited to a ZIP64 block. None after decoding means no such
    // block was found; data() does not look at it.
    std::optional<std::vector<ZIP64ExtendedInformation>> extraFields;

    static LocalFileHeader make(std::uint16_t versionNeededToExtract, std::uint16_t generalPurposeBitFlag,
                                std::uint16_t compressionMethod, std::uint16_t lastModFileTime,
                                std::uint16_t lastModFileDate, std::uint32_t crc32, std::uint32_t compressedSize,
                                std::uint32_t uncompressedSize, std::uint16_t fileNameLength,
                                std::uint16_t extraFieldLength, Data fileNameData, Data extraFieldData,
                                std::optional<std::vector<ZIP64ExtendedInformation>> extraFields = std::nullopt);
    // None on a wrong length or signature, or when the provider does not deliver the whole tail;
    // running out of memory is thrown instead.
    static std::optional<LocalFileHeader> decode(const Data& data, const AdditionalDataProvider& provider);
    Data data() const;
    std::vector<ZIP64ExtendedInformation::Field> validFields() const;
};

// The record that may follow an entry's data; SizeType is the width of its two size fields.
template <class SizeType>
struct DataDescriptor {
    static constexpr std::int64_t memoryLengthOfSize = sizeof(SizeType);
    // Signature and CRC take four bytes each: 8 + 2 * 4 = 16 with 32-bit sizes, 8 + 2 * 8 = 24
    // with 64-bit ones. The signature is counted even where the archive omits it.
    static constexpr std::int64_t size = 8 + 2 * memoryLengthOfSize;
    // The buffer given to `make`, not the record's encoding; empty for a decoded descriptor.
    Data bytes;
    std::uint32_t dataDescriptorSignature = static_cast<std::uint32_t>(dataDescriptorStructSignature);
    std::uint32_t crc32 = 0;
    SizeType compressedSize = 0;
    SizeType uncompressedSize = 0;

    // The buffer is not compared with the other arguments, and data() later returns it unchanged.
    static DataDescriptor make(Data data, std::uint32_t crc32, SizeType compressedSize, SizeType uncompressedSize) {
        DataDescriptor d;
        d.bytes = std::move(data);
        d.crc32 = crc32;
        d.compressedSize = compressedSize;
        d.uncompressedSize = uncompressedSize;
        return d;
    }
    // The provider stays unused because the record has no variable-length part.
    static std::optional<DataDescriptor> decode(const Data& data, const AdditionalDataProvider&) {
        if (static_cast<std::int64_t>(data.size()) != size) return std::nullopt;
        // The signature is optional in the file.
        std::int64_t position = data.scanValue<std::uint32_t>(0) == dataDescriptorStructSignature ? 4 : 0;
        // With 32-bit sizes and a signature, the CRC is at 4 and the sizes at 8 and 12. Without
        // one they are at 0, 4 and 8, and the last four bytes of the buffer are ignored.
        DataDescriptor d;
        d.crc32 = data.scanValue<std::uint32_t>(position);
        position += 4;
        d.compressedSize = data.scanValue<SizeType>(position);
        position += memoryLengthOfSize;
        d.uncompressedSize = data.scanValue<SizeType>(position);
        return d;
    }
    Data data() const { return bytes; }
};

// An entry's record in the central directory.
struct CentralDirectoryStructure {
    static constexpr std::int64_t size = 46;
    std::uint32_t centralDirectorySignature = static_cast<std::uint32_t>(centralDirectoryStructSignature);
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeededToExtract = 0;
    std::uint16_t generalPurposeBitFlag = 0;
    std::uint16_t compressionMethod = 0;
    std::uint16_t lastModFileTime = 0;
    std::uint16_t lastModFileDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t fileNameLength = 0;
    std::uint16_t extraFieldLength = 0;
    std::uint16_t fileCommentLength = 0;
    // The 16-bit maximum means that the ZIP64 block holds the number.
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalFileAttributes = 0;
    // For unix and osx hosts the upper 16 bits are a POSIX mode: 0x81A40000 holds 0100644, a
    // regular file with permissions 0644.
    std::uint32_t externalFileAttributes = 0;
    std::uint32_t relativeOffsetOfLocalHeader = 0;
    Data fileNameData;
    Data extraFieldData;
    Data fileCommentData;
    std::optional<std::vector<ZIP64ExtendedInformation>> extraFields;

    // Both members are copied into the record without being compared, so length has to equal
    // data.size().
    struct ExtraField {
        std::uint16_t length = 0;
        Data data;
    };

    // The record of a newly written local header.
    static CentralDirectoryStructure make(const LocalFileHeader& localFileHeader, std::uint32_t fileAttributes,
                                          std::uint32_t relativeOffset, ExtraField extraField);
    // A copy with a new local-header offset and ZIP64 block.
    static CentralDirectoryStructure make(const CentralDirectoryStructure& centralDirectoryStructure,
                                          const std::optional<ZIP64ExtendedInformation>& zip64ExtendedInformation,
                                          std::uint32_t relativeOffset);
    static std::optional<CentralDirectoryStructure> decode(const Data& data, const AdditionalDataProvider& provider);
    Data data() const;

    std::vector<ZIP64ExtendedInformation::Field> validFields() const;
    std::optional<ZIP64ExtendedInformation> zip64ExtendedInformation() const;
    bool isEncrypted() const noexcept { return (generalPurposeBitFlag & 0x0001) != 0; }
    // Bit 3: the CRC and sizes follow the data in a descriptor, so the local header need not hold
    // them.
    bool usesDataDescriptor() const noexcept { return (generalPurposeBitFlag & 0x0008) != 0; }
    // Bit 11: the name is stored as UTF-8.
    bool usesUTF8PathEncoding() const noexcept { return (generalPurposeBitFlag & 0x0800) != 0; }
    bool isZIP64() const;
    // Prefer the effective getters to the raw fields, which may hold just the marker for a value
    // kept in the ZIP64 block.
    std::uint64_t effectiveCompressedSize() const;
    std::uint64_t effectiveUncompressedSize() const;
    std::uint64_t effectiveRelativeOffsetOfLocalHeader() const;
};

// Stops the build here, rather than somewhere in generic code, if a record no longer meets the
// concept.
static_assert(DataSerializable<LocalFileHeader>);
static_assert(DataSerializable<DataDescriptor<std::uint32_t>>);
static_assert(DataSerializable<DataDescriptor<std::uint64_t>>);
static_assert(DataSerializable<CentralDirectoryStructure>);

}  // namespace ovrix
