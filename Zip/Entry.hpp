#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.hpp"
#include "Zip/EntryRecords.hpp"
#include "Zip/RawValue.hpp"
#include "Zip/TextEncoding.hpp"
#include "Zip/ZIP64.hpp"

namespace ovrix {

// One entry of an archive: its central directory record, local header and optional data descriptors.
struct Entry {
    using LocalFileHeader = ovrix::LocalFileHeader;
    using CentralDirectoryStructure = ovrix::CentralDirectoryStructure;
    template <class SizeType>
    using DataDescriptor = ovrix::DataDescriptor<SizeType>;
    using ZIP64ExtendedInformation = ovrix::ZIP64ExtendedInformation;
    using EntryError = ovrix::EntryError;

    enum class EntryType : int { file = 0, directory = 1, symlink = 2 };
    enum class OSType : unsigned { msdos = 0, unix = 3, osx = 19, unused = 20 };

    // Classifies a POSIX mode by its file-type bits; devices, sockets and FIFOs count as files.
    static EntryType entryType(std::uint16_t mode) noexcept;

    CentralDirectoryStructure centralDirectoryStructure;
    LocalFileHeader localFileHeader;
    std::optional<DataDescriptor<std::uint32_t>> dataDescriptor;
    std::optional<DataDescriptor<std::uint64_t>> zip64DataDescriptor;

    // None for an encrypted entry, and for one whose sizes and offsets cannot be added up in 64 bits.
    static std::optional<Entry> make(CentralDirectoryStructure centralDirectoryStructure,
                                     LocalFileHeader localFileHeader,
                                     std::optional<DataDescriptor<std::uint32_t>> dataDescriptor = std::nullopt,
                                     std::optional<DataDescriptor<std::uint64_t>> zip64DataDescriptor = std::nullopt);

    std::string path() const;
    std::string path(TextEncoding encoding) const;
    EntryType type() const;
    std::uint32_t checksum() const;
    bool isCompressed() const;
    std::uint64_t compressedSize() const;
    std::uint64_t uncompressedSize() const;
    std::uint64_t localSize() const;
    std::uint64_t dataOffset() const;
    std::optional<ZIP64ExtendedInformation> zip64ExtendedInformation() const {
        return centralDirectoryStructure.zip64ExtendedInformation();
    }

    // The permissions and modification date an extracted item gets.
    struct FileAttributes {
        std::optional<std::uint16_t> posixPermissions;
        std::optional<platform::Date> modificationDate;
    };
    FileAttributes fileAttributes() const;

    bool operator==(const Entry& other) const;

private:
    // Both sums without wrapping; none when they do not fit.
    std::optional<std::uint64_t> checkedLocalSize() const;
    std::optional<std::uint64_t> checkedDataOffset() const;
};

template <>
inline std::optional<Entry::EntryType> fromRawValue<Entry::EntryType>(int raw) noexcept {
    if (raw >= 0 && raw <= 2) return static_cast<Entry::EntryType>(raw);
    return std::nullopt;
}

template <>
inline std::optional<Entry::OSType> fromRawValue<Entry::OSType>(unsigned raw) noexcept {
    switch (raw) {
        case 0: return Entry::OSType::msdos;
        case 3: return Entry::OSType::unix;
        case 19: return Entry::OSType::osx;
        case 20: return Entry::OSType::unused;
        default: return std::nullopt;
    }
}

}  // namespace ovrix
