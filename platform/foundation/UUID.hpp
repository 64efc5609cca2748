#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A random (version 4) universally unique identifier.
class UUID {
public:
    UUID();  // a new random identifier
    explicit UUID(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}
    // Accepts the 36-character text form in either case.
    static std::optional<UUID> fromString(std::string_view text);

    // 36 characters: upper-case hexadecimal in groups 8-4-4-4-12.
    std::string uuidString() const;
    const std::array<uint8_t, 16>& bytes() const noexcept { return bytes_; }

    bool operator==(const UUID&) const = default;

private:
    std::array<uint8_t, 16> bytes_;
};

}  // namespace platform
