/*
 * Builds the matrix and converts it to and from the 48-byte attachment, where columns start 16
 * bytes apart though each holds only 12.
 */
#include "platform/av/IntrinsicMatrix.hpp"

#include <cstring>

namespace platform::av {

IntrinsicMatrix IntrinsicMatrix::pinhole(float fx, float fy, float px, float py) {
    IntrinsicMatrix m;
    m.columns[0] = {fx, 0, 0};
    m.columns[1] = {0, fy, 0};
    m.columns[2] = {px, py, 1};
    return m;
}

std::vector<std::uint8_t> IntrinsicMatrix::attachmentBytes() const {
    std::vector<std::uint8_t> bytes(attachmentSize, 0);
    // Column 2 starts at byte 32, so px lands there; the four bytes after each column keep the
    // zero fill.
    for (std::size_t c = 0; c < 3; ++c) std::memcpy(bytes.data() + 16 * c, columns[c].data(), 12);
    return bytes;
}

std::optional<IntrinsicMatrix> IntrinsicMatrix::fromAttachmentBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < attachmentSize) return std::nullopt;
    IntrinsicMatrix m;
    for (std::size_t c = 0; c < 3; ++c) std::memcpy(m.columns[c].data(), bytes.data() + 16 * c, 12);
    return m;
}

}  // namespace platform::av
