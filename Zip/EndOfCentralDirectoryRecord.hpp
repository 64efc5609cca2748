/*
 * Declares the ZIP end record as plain fields with a fixed size, a decoder and an encoder.
 * Data::readStruct can load it from a file, since it relies on just size and decode.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "Zip/Constants.hpp"
#include "Zip/Data.hpp"
#include "Zip/DataSerializable.hpp"

namespace ovrix {

// The record that closes a ZIP file and locates its central directory.
struct EndOfCentralDirectoryRecord {
    // The sum of the fields before the comment: a 4-byte signature, four 2-byte numbers, two
    // 4-byte numbers and the 2-byte comment length.
    static constexpr std::int64_t size = 22;
    std::uint32_t endOfCentralDirectorySignature = static_cast<std::uint32_t>(endOfCentralDirectoryStructSignature);
    std::uint16_t numberOfDisk = 0;
    std::uint16_t numberOfDiskStart = 0;
    std::uint16_t totalNumberOfEntriesOnDisk = 0;
    // Both entry counts are 16 bits wide, and 0xFFFF is the marker for a value kept in ZIP64 form.
    std::uint16_t totalNumberOfEntriesInCentralDirectory = 0;
    std::uint32_t sizeOfCentralDirectory = 0;
    // Counted in bytes; 0xFFFFFFFF here or in the size above is likewise the ZIP64 marker.
    std::uint32_t offsetToStartOfCentralDirectory = 0;
    // Must equal the size of zipFileCommentData, or a written record cannot be read back
    // correctly.
    std::uint16_t zipFileCommentLength = 0;
    Data zipFileCommentData;

    static EndOfCentralDirectoryRecord make(std::uint16_t numberOfDisk, std::uint16_t numberOfDiskStart,
                                            std::uint16_t totalNumberOfEntriesOnDisk,
                                            std::uint16_t totalNumberOfEntriesInCentralDirectory,
                                            std::uint32_t sizeOfCentralDirectory,
                                            std::uint32_t offsetToStartOfCentralDirectory,
                                            std::uint16_t zipFileCommentLength, Data zipFileCommentData);
    // A copy with new totals; disk numbers and comment stay.
    static EndOfCentralDirectoryRecord make(const EndOfCentralDirectoryRecord& record,
                                            std::uint16_t numberOfEntriesOnDisk,
                                            std::uint16_t numberOfEntriesInCentralDirectory,
                                            std::uint32_t updatedSizeOfCentralDirectory,
                                            std::uint32_t startOfCentralDirectory);
    static std::optional<EndOfCentralDirectoryRecord> decode(const Data& data, const AdditionalDataProvider& provider);
    Data data() const;
};

// Stops the build here if a change to size, decode or data breaks the shape the record code
// expects.
static_assert(DataSerializable<EndOfCentralDirectoryRecord>);

}  // namespace ovrix
