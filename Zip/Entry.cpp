/*
 * Joins an entry's central directory record, local header and optional data descriptor into one
 * view of its path, type, sizes and position. make is the gate: it refuses encrypted entries and
 * those whose extent overflows 64 bits. The size getters choose between classic, ZIP64 and
 * descriptor values, and the extent calculations build on them. Lengths of the name and extra
 * field come from the local header, while the path comes from the central directory.
 */
#include "Zip/Entry.hpp"

#include <sys/stat.h>

#include "Zip/Compression.hpp"

namespace ovrix {

namespace {
// On overflow sum is left holding the wrapped value, so callers must drop it when this returns
// false.
bool addChecked(std::uint64_t& sum, std::uint64_t value) noexcept {
    return !__builtin_add_overflow(sum, value, &sum);
}
}  // namespace

Entry::EntryType Entry::entryType(std::uint16_t mode) noexcept {
    // The mask drops the permission bits: 040755 leaves 040000, a directory. Types other than
    // directory and symlink, such as sockets, count as files.
    switch (mode & S_IFMT) {
        case S_IFDIR: return EntryType::directory;
        case S_IFLNK: return EntryType::symlink;
        default: return EntryType::file;
    }
}

std::optional<Entry> Entry::make(CentralDirectoryStructure centralDirectoryStructure, LocalFileHeader localFileHeader,
                                 std::optional<DataDescriptor<std::uint32_t>> dataDescriptor,
                                 std::optional<DataDescriptor<std::uint64_t>> zip64DataDescriptor) {
    if (centralDirectoryStructure.isEncrypted()) return std::nullopt;
    Entry entry;
    entry.centralDirectoryStructure = std::move(centralDirectoryStructure);
    entry.localFileHeader = std::move(localFileHeader);
    entry.dataDescriptor = std::move(dataDescriptor);
    entry.zip64DataDescriptor = std::move(zip64DataDescriptor);
    // An entry whose extent cannot be computed is unusable.
    if (!entry.checkedLocalSize() || !entry.checkedDataOffset()) return std::nullopt;
    return entry;
}

std::string Entry::path(TextEncoding encoding) const {
    // A name that does not decode in the given encoding gives an empty path, not an error.
    return decodeText(centralDirectoryStructure.fileNameData.bytes(), encoding).value_or(std::string());
}

std::string Entry::path() const {
    return path(centralDirectoryStructure.usesUTF8PathEncoding() ? TextEncoding::utf8 : TextEncoding::codePage437);
}

Entry::EntryType Entry::type() const {
    // The high byte names the host system that wrote the entry: 0x0314 gives 3. Values with no
    // OSType fall back to unused.
    const unsigned hostByte = centralDirectoryStructure.versionMadeBy >> 8;
    const OSType host = fromRawValue<OSType>(hostByte).value_or(OSType::unused);
    const std::string name = path();
    const bool endsInSlash = !name.empty() && name.back() == '/';
    const std::uint32_t attributes = centralDirectoryStructure.externalFileAttributes;
    switch (host) {
        case OSType::unix:
        case OSType::osx: {
            // Unix hosts keep the file mode in the upper 16 bits: 0x41ED0000 gives 0x41ED, which
            // is 040755, so the type bits say directory.
            const std::uint32_t mode = (attributes >> 16) & S_IFMT;
            if (mode == S_IFREG) return EntryType::file;
            if (mode == S_IFDIR) return EntryType::directory;
            if (mode == S_IFLNK) return EntryType::symlink;
            // Reached when the mode holds none of the three types, for example 0; then the
            // trailing slash decides.
            return endsInSlash ? EntryType::directory : EntryType::file;
        }
        case OSType::msdos:
            return endsInSlash || (attributes >> 4) == 1 ? EntryType::directory : EntryType::file;
        case OSType::unused:
            break;
    }
    // For an unrecognised host the attributes have no known meaning, so only the name counts.
    return endsInSlash ? EntryType::directory : EntryType::file;
}

std::uint32_t Entry::checksum() const {
    // The flag makes the descriptor the source, ZIP64 form first; if the flag is set but neither
    // descriptor is present, the result is 0.
    if (centralDirectoryStructure.usesDataDescriptor()) {
        if (zip64DataDescriptor) return zip64DataDescriptor->crc32;
        if (dataDescriptor) return dataDescriptor->crc32;
        return 0;
    }
    return centralDirectoryStructure.crc32;
}

// Any method other than none counts as compressed, even one that CompressionMethod does not list.
bool Entry::isCompressed() const { return localFileHeader.compressionMethod != rawValue(CompressionMethod::none); }

std::uint64_t Entry::compressedSize() const {
    // A ZIP64 entry looks only at the ZIP64 descriptor and ignores a classic one; without it, the
    // central directory's effective size is used.
    if (centralDirectoryStructure.isZIP64()) {
        return zip64DataDescriptor ? zip64DataDescriptor->compressedSize
                                   : centralDirectoryStructure.effectiveCompressedSize();
    }
    return dataDescriptor ? dataDescriptor->compressedSize : centralDirectoryStructure.compressedSize;
}

std::uint64_t Entry::uncompressedSize() const {
    if (centralDirectoryStructure.isZIP64()) {
        return zip64DataDescriptor ? zip64DataDescriptor->uncompressedSize
                                   : centralDirectoryStructure.effectiveUncompressedSize();
    }
    return dataDescriptor ? dataDescriptor->uncompressedSize : centralDirectoryStructure.uncompressedSize;
}

// Adds up the entry's whole stretch in the file: local header, name, extra field, stored data and
// descriptor. Overflow gives none instead of a small wrapped number.
std::optional<std::uint64_t> Entry::checkedLocalSize() const {
    std::uint64_t sum = static_cast<std::uint64_t>(LocalFileHeader::size) + localFileHeader.fileNameLength +
                        localFileHeader.extraFieldLength;
    if (!addChecked(sum, isCompressed() ? compressedSize() : uncompressedSize())) return std::nullopt;
    std::uint64_t descriptor = 0;
    // The descriptor's size depends on its form, so this choice must match the one made in the
    // size getters.
    if (centralDirectoryStructure.isZIP64()) {
        descriptor = zip64DataDescriptor ? DataDescriptor<std::uint64_t>::size : 0;
    } else {
        descriptor = dataDescriptor ? DataDescriptor<std::uint32_t>::size : 0;
    }
    if (!addChecked(sum, descriptor)) return std::nullopt;
    return sum;
}

// The data starts right behind the local header, its name and its extra field, counted from the
// header's offset.
std::optional<std::uint64_t> Entry::checkedDataOffset() const {
    std::uint64_t sum = centralDirectoryStructure.effectiveRelativeOffsetOfLocalHeader();
    if (!addChecked(sum, static_cast<std::uint64_t>(LocalFileHeader::size) + localFileHeader.fileNameLength +
                             localFileHeader.extraFieldLength)) {
        return std::nullopt;
    }
    return sum;
}

// An entry from make has already passed both checks, so the fallback to 0 matters only if its
// records were changed later or it was built another way.
std::uint64_t Entry::localSize() const { return checkedLocalSize().value_or(0); }
std::uint64_t Entry::dataOffset() const { return checkedDataOffset().value_or(0); }

bool Entry::operator==(const Entry& other) const {
    // Compares the local header's checksum field, not checksum(), so a value held only in a
    // descriptor plays no part. The header offset tells apart entries with the same path and
    // content.
    return path() == other.path() && localFileHeader.crc32 == other.localFileHeader.crc32 &&
           centralDirectoryStructure.effectiveRelativeOffsetOfLocalHeader() ==
               other.centralDirectoryStructure.effectiveRelativeOffsetOfLocalHeader();
}

}  // namespace ovrix
