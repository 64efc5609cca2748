#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Zip/Compression.hpp"
#include "Zip/DataError.hpp"

namespace ovrix {

// A byte string with the helpers the archive code reads and writes its records and entry data with.
class Data : public std::vector<std::uint8_t> {
public:
    using std::vector<std::uint8_t>::vector;
    Data() = default;
    Data(std::vector<std::uint8_t> bytes) : std::vector<std::uint8_t>(std::move(bytes)) {}
    explicit Data(std::span<const std::uint8_t> bytes) : std::vector<std::uint8_t>(bytes.begin(), bytes.end()) {}
    static Data fromString(std::string_view text) { return Data(text.begin(), text.end()); }
    std::span<const std::uint8_t> bytes() const noexcept { return {data(), size()}; }

    // Returns the next bytes of the entry's data (position counts from the part's start).
    using Provider = std::function<Data(std::int64_t position, std::int64_t count)>;
    // Receives each chunk; the bytes are valid only during the call.
    using Consumer = std::function<void(std::span<const std::uint8_t> chunk)>;

    // The little-endian unsigned number of T's width at `start`; the caller keeps it inside the bytes.
    template <class T>
    T scanValue(std::int64_t start) const noexcept {
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<T>(static_cast<T>((*this)[static_cast<std::size_t>(start) + i]) << (8 * i));
        }
        return value;
    }

    // Reads a record of type T at an absolute offset; every failure gives none.
    template <class T>
    static std::optional<T> readStruct(std::FILE* file, std::uint64_t offset) {
        if (!seek(file, offset)) return std::nullopt;
        Data fixed;
        try {
            fixed = readChunk(T::size, file);
        } catch (const std::bad_alloc&) {
            // Running out is not a record that cannot be read.
            throw;
        } catch (...) {
            return std::nullopt;
        }
        return T::decode(fixed, [file](std::int64_t count) { return readChunk(count, file); });
    }

    // Up to `size` bytes from the stream's position; shorter at the end of the file.
    static Data readChunk(std::int64_t size, std::FILE* file);
    static std::int64_t write(std::span<const std::uint8_t> chunk, std::FILE* file);
    static std::uint64_t writeLargeChunk(std::span<const std::uint8_t> chunk, std::uint64_t size,
                                         std::int64_t bufferSize, std::FILE* file);
    static std::uint32_t consumePart(std::int64_t size, std::int64_t chunkSize, bool skipCRC32,
                                     const Provider& provider, const Consumer& consumer);

    // Positions the stream at an absolute offset; false when the offset does not fit or the seek fails.
    static bool seek(std::FILE* file, std::uint64_t offset) noexcept;

    // CRC-32 of the bytes continued from `checksum` (0 to start).
    std::uint32_t crc32(std::uint32_t checksum) const noexcept { return crc32(bytes(), checksum); }
    static std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t checksum) noexcept;
    std::uint32_t builtInCRC32(std::uint32_t checksum) const noexcept;

    static std::uint32_t compress(std::int64_t size, std::int64_t bufferSize, const Provider& provider,
                                  const Consumer& consumer);
    static std::uint32_t decompress(std::int64_t size, std::int64_t bufferSize, bool skipCRC32,
                                    const Provider& provider, const Consumer& consumer);
    static std::uint32_t process(CompressionStream::Operation operation, std::int64_t size, std::int64_t bufferSize,
                                 bool skipCRC32, const Provider& provider, const Consumer& consumer);
};

}  // namespace ovrix
