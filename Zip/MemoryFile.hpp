#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "Zip/Data.hpp"

namespace ovrix {

// A growable byte buffer with a position, opened as a C stdio stream so that the archive code works
// on it exactly as on a file. Each open stream holds one counted reference to the memory file until
// it is closed.
class MemoryFile : public std::enable_shared_from_this<MemoryFile> {
public:
    static std::shared_ptr<MemoryFile> make(Data data = {});

    // Bytes a stream still buffers reach `data` when the stream flushes them.
    const Data& data() const noexcept { return data_; }
    void setData(Data data) { data_ = std::move(data); }
    // Cuts the buffer back; the position stays where it is.
    void truncate(std::size_t size) {
        if (size < data_.size()) data_.resize(size);
    }

    // A stream over the buffer; "rb" and "" give a read-only stream, modes starting with "a" start at
    // the end. None when the stream cannot be made.
    std::FILE* open(std::string_view mode);

    // The operations behind the stream.
    std::int64_t readData(std::uint8_t* buffer, std::size_t count);
    std::int64_t writeData(const std::uint8_t* buffer, std::size_t count);
    // The new position, or -1 (position unchanged) for an unknown whence or a negative result.
    std::int64_t seek(std::int64_t offset, int whence);

private:
    explicit MemoryFile(Data data) : data_(std::move(data)) {}
    Data data_;
    std::int64_t offset_ = 0;
};

}  // namespace ovrix
