/*
 * Collects output in a buffer and writes it with pwrite at explicit offsets, so the descriptor's
 * own position is neither used nor moved. Bytes come in through append, or through space followed
 * by commit, and a full buffer is written when space is next requested. Nothing is flushed on
 * destruction, so the caller must finish with flush.
 */
#include "Zip/BlockWriter.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unistd.h>

#include "platform/foundation/Error.hpp"
#include "Zip/Data.hpp"

namespace ovrix {

namespace {
constexpr std::size_t pageSize = 4096;

// pwrite may take fewer bytes than asked or be interrupted by a signal, so it is repeated until
// none are left.
void writeAt(int fileDescriptor, const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            platform::raise(DataError::unwritableFile);
        }
        const ssize_t written = ::pwrite(fileDescriptor, bytes, count, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        // The system's reason goes with the error: a full disk and a file-size limit read alike otherwise.
        if (written < 0) platform::raise(DataError::unwritableFile, std::strerror(errno));
        if (written == 0) platform::raise(DataError::unwritableFile);
        bytes += written;
        count -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
}

std::uint8_t* allocateBuffer(std::size_t size) {
    // aligned_alloc wants a size that is a multiple of the alignment, which the constructor's
    // rounding provides.
    void* memory = std::aligned_alloc(pageSize, size);
    if (!memory) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(memory);
}
}  // namespace

BlockWriter::BlockWriter(int fileDescriptor, std::uint64_t offset, std::size_t blockSize)
    : fileDescriptor_(fileDescriptor),
      blockSize_((std::max(blockSize, pageSize) + pageSize - 1) / pageSize * pageSize),
      buffer_(allocateBuffer(blockSize_), std::free),
      bufferStart_(offset) {}

void BlockWriter::append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::span<std::uint8_t> free = space();
        const std::size_t count = std::min(free.size(), bytes.size());
        std::memcpy(free.data(), bytes.data(), count);
        commit(count);
        bytes = bytes.subspan(count);
    }
}

std::span<std::uint8_t> BlockWriter::space() {
    // Starting at offset 1000 with 4096-byte blocks, the first capacity is 3096, so the next write
    // begins at 4096.
    if (used_ == capacity()) flush();
    return {buffer_.get() + used_, capacity() - used_};
}

void BlockWriter::overwrite(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (at < bufferStart_) {
        // With bufferStart_ at 100, 25 bytes for offset 90 split into 10 for the file and 15 for
        // the buffer.
        const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(bufferStart_ - at, bytes.size()));
        writeAt(fileDescriptor_, bytes.data(), before, at);
        bytes = bytes.subspan(before);
        at += before;
    }
    if (bytes.empty()) return;
    const std::size_t from = static_cast<std::size_t>(at - bufferStart_);
    // Only bytes already committed may be replaced.
    if (from + bytes.size() > used_) platform::raise(DataError::unwritableFile);
    std::memcpy(buffer_.get() + from, bytes.data(), bytes.size());
}

void BlockWriter::rewind(std::uint64_t at) {
    if (at >= bufferStart_) {
        // The minimum keeps a position past the end from adding bytes never written.
        used_ = static_cast<std::size_t>(std::min<std::uint64_t>(at - bufferStart_, used_));
        flush();
        return;
    }
    used_ = 0;
    bufferStart_ = at;
}

void BlockWriter::flush() {
    writeAt(fileDescriptor_, buffer_.get(), used_, bufferStart_);
    bufferStart_ += used_;
    used_ = 0;
}

}  // namespace ovrix
