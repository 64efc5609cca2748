/*
 * Builds, parses and writes the record that ends a ZIP file. decode checks the fixed 22 bytes and
 * then draws the comment from the provider, while data puts the same fields out in the same order,
 * so the two must change together. The make overloads fill a record from separate values or from
 * an existing record with new totals.
 */
#include "Zip/EndOfCentralDirectoryRecord.hpp"

#include <new>

#include "Zip/ByteWriter.hpp"

namespace ovrix {

// Takes the values as given: nothing compares zipFileCommentLength with the comment's real size,
// so the caller must pass a matching pair.
EndOfCentralDirectoryRecord EndOfCentralDirectoryRecord::make(std::uint16_t numberOfDisk,
                                                              std::uint16_t numberOfDiskStart,
                                                              std::uint16_t totalNumberOfEntriesOnDisk,
                                                              std::uint16_t totalNumberOfEntriesInCentralDirectory,
                                                              std::uint32_t sizeOfCentralDirectory,
                                                              std::uint32_t offsetToStartOfCentralDirectory,
                                                              std::uint16_t zipFileCommentLength,
                                                              Data zipFileCommentData) {
    EndOfCentralDirectoryRecord r;
    r.numberOfDisk = numberOfDisk;
    r.numberOfDiskStart = numberOfDiskStart;
    r.totalNumberOfEntriesOnDisk = totalNumberOfEntriesOnDisk;
    r.totalNumberOfEntriesInCentralDirectory = totalNumberOfEntriesInCentralDirectory;
    r.sizeOfCentralDirectory = sizeOfCentralDirectory;
    r.offsetToStartOfCentralDirectory = offsetToStartOfCentralDirectory;
    r.zipFileCommentLength = zipFileCommentLength;
    r.zipFileCommentData = std::move(zipFileCommentData);
    return r;
}

EndOfCentralDirectoryRecord EndOfCentralDirectoryRecord::make(const EndOfCentralDirectoryRecord& record,
                                                              std::uint16_t numberOfEntriesOnDisk,
                                                              std::uint16_t numberOfEntriesInCentralDirectory,
                                                              std::uint32_t updatedSizeOfCentralDirectory,
                                                              std::uint32_t startOfCentralDirectory) {
    // Copying first carries over the disk numbers, the comment and its length; the assignments
    // below replace only the signature and the four directory values.
    EndOfCentralDirectoryRecord r = record;
    r.endOfCentralDirectorySignature = static_cast<std::uint32_t>(endOfCentralDirectoryStructSignature);
    r.totalNumberOfEntriesOnDisk = numberOfEntriesOnDisk;
    r.totalNumberOfEntriesInCentralDirectory = numberOfEntriesInCentralDirectory;
    r.sizeOfCentralDirectory = updatedSizeOfCentralDirectory;
    r.offsetToStartOfCentralDirectory = startOfCentralDirectory;
    return r;
}

std::optional<EndOfCentralDirectoryRecord> EndOfCentralDirectoryRecord::decode(const Data& data,
                                                                               const AdditionalDataProvider& provider) {
    // scanValue does no range check, so this exact size test is what keeps the reads below, up to
    // offset 20 plus 2 bytes, inside the data.
    if (static_cast<std::int64_t>(data.size()) != size) return std::nullopt;
    // A wrong signature means these bytes are not an end record, and the provider is left
    // untouched.
    if (data.scanValue<std::uint32_t>(0) != endOfCentralDirectoryStructSignature) return std::nullopt;
    EndOfCentralDirectoryRecord r;
    r.numberOfDisk = data.scanValue<std::uint16_t>(4);
    r.numberOfDiskStart = data.scanValue<std::uint16_t>(6);
    r.totalNumberOfEntriesOnDisk = data.scanValue<std::uint16_t>(8);
    r.totalNumberOfEntriesInCentralDirectory = data.scanValue<std::uint16_t>(10);
    r.sizeOfCentralDirectory = data.scanValue<std::uint32_t>(12);
    r.offsetToStartOfCentralDirectory = data.scanValue<std::uint32_t>(16);
    r.zipFileCommentLength = data.scanValue<std::uint16_t>(20);
    try {
        // The provider must stand right behind the fixed part, as it does in Data::readStruct,
        // where the stream has just read those bytes. A length of 0 still asks for 0 bytes.
        Data comment = provider(r.zipFileCommentLength);
        // A comment cut off by the end of the file rejects the whole record: a stored length of 10
        // with 4 bytes left gives none.
        if (comment.size() != r.zipFileCommentLength) return std::nullopt;
        r.zipFileCommentData = std::move(comment);
    } catch (const std::bad_alloc&) {
        // Lack of memory says nothing about the record, so it passes through, while other provider
        // failures become none below.
        throw;
    } catch (...) {
        return std::nullopt;
    }
    return r;
}

Data EndOfCentralDirectoryRecord::data() const {
    // Reserves the fixed part plus the comment's real size, not the stored length.
    ByteWriter out(static_cast<std::size_t>(size) + zipFileCommentData.size());
    out.put(endOfCentralDirectorySignature)
        .put(numberOfDisk)
        .put(numberOfDiskStart)
        .put(totalNumberOfEntriesOnDisk)
        .put(totalNumberOfEntriesInCentralDirectory)
        .put(sizeOfCentralDirectory)
        .put(offsetToStartOfCentralDirectory)
        .put(zipFileCommentLength)
        .append(zipFileCommentData.bytes());
    return out.take();
}

}  // namespace ovrix
