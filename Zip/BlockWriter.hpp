#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ovrix {

// Writes a file's bytes from one position on through one large buffer whose limits fall on multiples
// of the block size in the file, so that most writes are whole blocks at aligned offsets. Callers may
// read straight into the buffer's free space, and patch bytes they wrote before (in the buffer while
// they are still there, in the file after). Every failure raises DataError::unwritableFile.
class BlockWriter {
public:
    static constexpr std::size_t defaultBlockSize = std::size_t{1} << 20;

    BlockWriter(int fileDescriptor, std::uint64_t offset, std::size_t blockSize = defaultBlockSize);
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // The file offset of the next byte.
    std::uint64_t offset() const noexcept { return bufferStart_ + used_; }
    void append(std::span<const std::uint8_t> bytes);
    // The free part of the buffer (never empty: a full buffer is written first); `commit` takes the
    // first `count` bytes of it as written.
    std::span<std::uint8_t> space();
    void commit(std::size_t count) noexcept { used_ += count; }
    // Replaces bytes written earlier, from `at` on.
    void overwrite(std::uint64_t at, std::span<const std::uint8_t> bytes);
    // Drops what was written from `at` on (at or after the first byte still in the buffer, or anywhere
    // when nothing after it reached the file) and writes what comes before it.
    void rewind(std::uint64_t at);
    // Writes everything buffered.
    void flush();

private:
    std::size_t capacity() const noexcept { return blockSize_ - static_cast<std::size_t>(bufferStart_ % blockSize_); }

    int fileDescriptor_;
    std::size_t blockSize_;
    std::unique_ptr<std::uint8_t, void (*)(void*)> buffer_;
    std::uint64_t bufferStart_;
    std::size_t used_ = 0;
};

}  // namespace ovrix
