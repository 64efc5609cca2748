/*
 * Builds a record's bytes through chained calls, then hands them over with take, which comes last
 * because it moves them out.
 */
#pragma once

#include <cstdint>
#include <span>

#include "Zip/Data.hpp"

namespace ovrix {

// Appends little-endian numbers and byte runs to a record's encoding.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t reserve = 0) { bytes_.reserve(reserve); }
    template <class T>
    ByteWriter& put(T value) {
        // Shifting puts the low byte first on every machine: 0x0102 is stored as 02, 01.
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    ByteWriter& append(std::span<const std::uint8_t> more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    Data take() { return std::move(bytes_); }

private:
    Data bytes_;
};

}  // namespace ovrix
