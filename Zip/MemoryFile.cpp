/*
 * Backs a C stdio stream with the bytes of a MemoryFile. Opening allocates a counted reference as
 * the stream's cookie; the four stubs unwrap it, pass stdio's calls on to the read, write and seek
 * methods, and free it on close. Buffer and position belong to the memory file, so streams opened
 * on the same one share both, and opening by itself does not rewind.
 */
#include "Zip/MemoryFile.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ovrix {

namespace {
using Cookie = std::shared_ptr<MemoryFile>;

MemoryFile* fileFromCookie(void* cookie) { return static_cast<Cookie*>(cookie)->get(); }

ssize_t readStub(void* cookie, char* buffer, size_t count) {
    if (!cookie || !buffer) return 0;
    return static_cast<ssize_t>(fileFromCookie(cookie)->readData(reinterpret_cast<std::uint8_t*>(buffer), count));
}

ssize_t writeStub(void* cookie, const char* buffer, size_t count) {
    if (!cookie || !buffer) return 0;
    return static_cast<ssize_t>(
        fileFromCookie(cookie)->writeData(reinterpret_cast<const std::uint8_t*>(buffer), count));
}

// On success the new position goes back through `offset` and the result is 0; on failure `*offset`
// keeps its value, as fopencookie expects.
int seekStub(void* cookie, off64_t* offset, int whence) {
    if (!cookie || !offset) return -1;
    const std::int64_t position = fileFromCookie(cookie)->seek(*offset, whence);
    if (position < 0) return -1;
    *offset = position;
    return 0;
}

int closeStub(void* cookie) {
    delete static_cast<Cookie*>(cookie);
    return 0;
}
}  // namespace

std::shared_ptr<MemoryFile> MemoryFile::make(Data data) {
    return std::shared_ptr<MemoryFile>(new MemoryFile(std::move(data)));
}

std::FILE* MemoryFile::open(std::string_view mode) {
    const bool writable = !mode.empty() && (mode.front() != 'r' || mode.back() == '+');
    const bool append = !mode.empty() && mode.front() == 'a';
    cookie_io_functions_t functions{};
    functions.read = readStub;
    functions.write = writable ? writeStub : nullptr;
    functions.seek = seekStub;
    functions.close = closeStub;
    // shared_from_this needs an object that a shared_ptr already owns, such as one returned by
    // `make`.
    auto* cookie = new Cookie(shared_from_this());
    // The position is the memory file's own; the mode only decides whether writes are accepted.
    std::FILE* stream = fopencookie(cookie, writable ? "r+" : "r", functions);
    if (!stream) {
        // Without a stream closeStub will not run, so the reference has to be released here.
        delete cookie;
        return nullptr;
    }
    if (append) fseeko(stream, 0, SEEK_END);
    return stream;
}

std::int64_t MemoryFile::readData(std::uint8_t* buffer, std::size_t count) {
    const std::int64_t size = static_cast<std::int64_t>(data_.size());
    // A seek may leave the position beyond the end; reading there gives 0, which stdio takes as
    // end of file.
    if (offset_ >= size) return 0;
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - offset_));
    std::memcpy(buffer, data_.data() + offset_, n);
    offset_ += static_cast<std::int64_t>(n);
    return static_cast<std::int64_t>(n);
}

std::int64_t MemoryFile::writeData(const std::uint8_t* buffer, std::size_t count) {
    const std::int64_t size = static_cast<std::int64_t>(data_.size());
    const std::int64_t end = offset_ + static_cast<std::int64_t>(count);
    // A write that crosses the end cuts the tail first and then appends: with 10 bytes, position 8
    // and 5 bytes to write, the buffer shrinks to 8 and grows to 13. A position beyond the end is
    // reached by filling the gap with zeros.
    if (offset_ < size && end > size) {
        data_.resize(static_cast<std::size_t>(offset_));
    } else if (offset_ > size) {
        data_.resize(static_cast<std::size_t>(offset_), 0);
    }
    if (offset_ == static_cast<std::int64_t>(data_.size())) {
        data_.insert(data_.end(), buffer, buffer + count);
    } else {
        std::memcpy(data_.data() + offset_, buffer, count);
    }
    offset_ = end;
    return static_cast<std::int64_t>(count);
}

std::int64_t MemoryFile::seek(std::int64_t offset, int whence) {
    std::int64_t base;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = offset_; break;
        case SEEK_END: base = static_cast<std::int64_t>(data_.size()); break;
        default: return -1;
    }
    std::int64_t position;
    if (__builtin_add_overflow(base, offset, &position) || position < 0) return -1;
    offset_ = position;
    return position;
}

}  // namespace ovrix
