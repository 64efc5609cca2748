#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/foundation/Export.hpp"

namespace platform::av {

// A camera's 3×3 intrinsic matrix of 32-bit floats, column by column: K = [[fx, 0, px], [0, fy, py],
// [0, 0, 1]] in rows, so column 0 is (fx, 0, 0), column 1 (0, fy, 0) and column 2 (px, py, 1).
struct OVRIX_API IntrinsicMatrix {
    static constexpr std::size_t attachmentSize = 48;

    std::array<std::array<float, 3>, 3> columns{};

    static IntrinsicMatrix pinhole(float fx, float fy, float px, float py);
    float fx() const { return columns[0][0]; }
    float fy() const { return columns[1][1]; }
    float px() const { return columns[2][0]; }
    float py() const { return columns[2][1]; }

    // The sample-buffer attachment: 48 bytes, each column three native-endian floats followed by four
    // zero bytes of padding, so fx is bytes 0–3, fy 20–23, px 32–35 and py 36–39.
    std::vector<std::uint8_t> attachmentBytes() const;
    // Reads the first 48 bytes; a shorter buffer gives nothing.
    static std::optional<IntrinsicMatrix> fromAttachmentBytes(std::span<const std::uint8_t> bytes);

    bool operator==(const IntrinsicMatrix&) const = default;
};

}  // namespace platform::av
