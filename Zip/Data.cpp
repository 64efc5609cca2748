/*
 * Moves bytes between stdio streams, callbacks and a DEFLATE coder, computing CRC-32 on the way.
 * The read and write helpers act at the stream's current position, which seek or an earlier read
 * decides, and report failure through the stream's error indicator. consumePart hands a provider's
 * bytes to a consumer unchanged, while compress and decompress both run through process. There the
 * checksum covers the uncompressed side in either direction: the input when encoding, the output
 * when decoding.
 */
#include "Zip/Data.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <sys/types.h>
#include <zlib.h>

#include "platform/foundation/Error.hpp"

namespace ovrix {

bool Data::seek(std::FILE* file, std::uint64_t offset) noexcept {
    // off_t is signed, so an offset above its maximum is refused before the cast could turn it
    // negative.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

Data Data::readChunk(std::int64_t size, std::FILE* file) {
    Data chunk;
    // Sizes can come from untrusted archive fields: beyond one step the buffer grows only with bytes that
    // were really read, so a huge claimed size costs no more memory than the file holds.
    constexpr std::int64_t step = std::int64_t{1} << 20;
    std::int64_t total = 0;
    // A request for 2.5 MiB is read as 1, 1 and 0.5 MiB; a size of zero or less skips the loop and
    // gives an empty chunk.
    while (total < size) {
        const std::int64_t piece = size <= step ? size : std::min(size - total, step);
        chunk.resize(static_cast<std::size_t>(total + piece));
        const std::size_t got = std::fread(chunk.data() + total, 1, static_cast<std::size_t>(piece), file);
        total += static_cast<std::int64_t>(got);
        if (static_cast<std::int64_t>(got) < piece) break;
    }
    // The buffer was grown for the whole piece before reading, so after a short read the unread
    // tail must be cut off.
    chunk.resize(static_cast<std::size_t>(total));
    if (std::ferror(file) > 0) platform::raise(DataError::unreadableFile);
    return chunk;
}

std::int64_t Data::write(std::span<const std::uint8_t> chunk, std::FILE* file) {
    std::size_t written = 0;
    // An empty span may carry a null pointer, so it never reaches fwrite.
    if (!chunk.empty()) written = std::fwrite(chunk.data(), 1, chunk.size(), file);
    if (std::ferror(file) > 0) platform::raise(DataError::unwritableFile);
    return static_cast<std::int64_t>(written);
}

std::uint64_t Data::writeLargeChunk(std::span<const std::uint8_t> chunk, std::uint64_t size, std::int64_t bufferSize,
                                    std::FILE* file) {
    std::uint64_t written = 0;
    size = std::min<std::uint64_t>(size, chunk.size());
    // At least one byte per piece keeps the loop advancing when bufferSize is zero or negative.
    const std::uint64_t piece = bufferSize < 1 ? 1 : static_cast<std::uint64_t>(bufferSize);
    while (written < size) {
        const std::uint64_t n = std::min(size - written, piece);
        std::fwrite(chunk.data() + written, 1, static_cast<std::size_t>(n), file);
        written += n;
    }
    // fwrite falls short only on an error, which sets the sticky indicator, so one check after the
    // loop covers all pieces.
    if (std::ferror(file) > 0) platform::raise(DataError::unwritableFile);
    return written;
}

std::uint32_t Data::consumePart(std::int64_t size, std::int64_t chunkSize, bool skipCRC32, const Provider& provider,
                                const Consumer& consumer) {
    // An empty part still reaches the consumer once, with no bytes, and the provider is not
    // called.
    if (size <= 0) {
        consumer({});
        return 0;
    }
    if (chunkSize < 1) chunkSize = 1;
    std::int64_t position = 0;
    std::uint32_t checksum = 0;
    std::int64_t readLength = size < chunkSize ? size : chunkSize;
    while (position < size) {
        // The last piece shrinks to what is left: 40000 bytes in chunks of 16384 go as 16384,
        // 16384 and 7232.
        if (size - position < readLength) readLength = size - position;
        Data chunk = provider(position, readLength);
        consumer(chunk.bytes());
        if (!skipCRC32) checksum = crc32(chunk.bytes(), checksum);
        position += readLength;
    }
    return checksum;
}

std::uint32_t Data::crc32(std::span<const std::uint8_t> bytes, std::uint32_t checksum) noexcept {
    // zlib answers a null pointer with its initial value 0, which would lose the running checksum,
    // so empty input returns early.
    if (bytes.empty()) return checksum;
    uLong value = checksum;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a uInt, so longer input goes in pieces of at most 1 GiB, each
        // continuing from the last value.
        const uInt n = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
        value = ::crc32(value, p, n);
        p += n;
        left -= n;
    }
    return static_cast<std::uint32_t>(value);
}

namespace {
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight shift steps, one per bit, with the reflected CRC-32 polynomial. Index 128
            // shifts down to 1 after seven steps, and the eighth makes it 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}
}  // namespace

std::uint32_t Data::builtInCRC32(std::uint32_t checksum) const noexcept {
    const auto& table = crcTable();
    // Undoing the final inversion of an earlier call lets the checksum continue across chunks; 0
    // starts a new one.
    std::uint32_t c = ~checksum;
    for (std::uint8_t b : *this) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::uint32_t Data::compress(std::int64_t size, std::int64_t bufferSize, const Provider& provider,
                             const Consumer& consumer) {
    return process(CompressionStream::Operation::encode, size, bufferSize, false, provider, consumer);
}

std::uint32_t Data::decompress(std::int64_t size, std::int64_t bufferSize, bool skipCRC32, const Provider& provider,
                               const Consumer& consumer) {
    return process(CompressionStream::Operation::decode, size, bufferSize, skipCRC32, provider, consumer);
}

std::uint32_t Data::process(CompressionStream::Operation operation, std::int64_t size, std::int64_t bufferSize,
                            bool skipCRC32, const Provider& provider, const Consumer& consumer) {
    // bufferSize sets both the output buffer and the largest input request, so below 1 the loop
    // could neither read nor write.
    if (bufferSize < 1) platform::raise(CompressionError::invalidStream, "buffer size below 1");
    std::vector<std::uint8_t> output(static_cast<std::size_t>(bufferSize));
    CompressionStream stream(operation);
    if (stream.initStatus() == CompressionStream::Status::error) platform::raise(CompressionError::invalidStream);
    const bool encoding = operation == CompressionStream::Operation::encode;
    std::int64_t position = 0;
    Data chunk;
    bool haveChunk = false;
    std::uint32_t checksum = 0;
    auto status = stream.initStatus();
    stream.dstPtr = output.data();
    stream.dstSize = output.size();
    // Turns that neither take input nor give output can only repeat forever; a stream in that state
    // never completes.
    int idleTurns = 0;
    for (;;) {
        // New input is requested only after the coder has used up the old chunk; until then the
        // next turns just drain output.
        const bool fresh = stream.srcSize == 0;
        if (fresh) {
            const std::int64_t count = std::min(std::max<std::int64_t>(size - position, 0), bufferSize);
            chunk = provider(position, count);
            haveChunk = true;
            stream.srcSize = chunk.size();
            position += static_cast<std::int64_t>(chunk.size());
        }
        std::size_t srcBefore = stream.srcSize;
        if (haveChunk) {
            // srcSize counts the unread bytes, so the pointer is worked out afresh from the
            // chunk's end on each turn.
            stream.srcPtr = chunk.data() + (chunk.size() - stream.srcSize);
            // A chunk shorter than bufferSize marks the end of input. With 32768 bytes and a
            // buffer of 16384, two full chunks come first, then a request for 0 bytes returns the
            // empty chunk that finalizes.
            const bool finalize = static_cast<std::int64_t>(chunk.size()) < bufferSize;
            status = stream.process(finalize);
            // Tied to fresh so that a chunk needing several turns is counted once.
            if (encoding && fresh && !skipCRC32) checksum = crc32(chunk.bytes(), checksum);
        }
        if (status != CompressionStream::Status::ok && status != CompressionStream::Status::end) {
            platform::raise(CompressionError::corruptedData);
        }
        const std::size_t produced = output.size() - stream.dstSize;
        // The consumer may get an empty span, and the bytes are overwritten on the next turn.
        consumer(std::span<const std::uint8_t>(output.data(), produced));
        if (!encoding && !skipCRC32) checksum = crc32(std::span<const std::uint8_t>(output.data(), produced), checksum);
        stream.dstPtr = output.data();
        stream.dstSize = output.size();
        if (status == CompressionStream::Status::end) return checksum;
        const bool progressed = produced > 0 || stream.srcSize != srcBefore || (fresh && !chunk.empty());
        idleTurns = progressed ? 0 : idleTurns + 1;
        // The ninth idle turn in a row raises; any progress sets the count back to 0.
        if (idleTurns > 8) platform::raise(CompressionError::corruptedData);
    }
}

}  // namespace ovrix
