/*
 * Creates random identifiers from the kernel's random source and converts identifiers to and from
 * their 36-character text. The sixteen bytes are held in the order they are printed, so both
 * conversions work from left to right with no byte swapping.
 */
#include "platform/foundation/UUID.hpp"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace platform {

UUID::UUID() {
    size_t filled = 0;
    // getrandom may be interrupted by a signal or return fewer bytes than asked, so the loop
    // continues from what is already filled. Any other error throws, so no partly random
    // identifier is ever handed out.
    while (filled < bytes_.size()) {
        ssize_t n = ::getrandom(bytes_.data() + filled, bytes_.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes for a UUID");
        }
        filled += static_cast<size_t>(n);
    }
    bytes_[6] = static_cast<uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
    bytes_[8] = static_cast<uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    size_t index = 0;
    // The length test keeps the second digit of each pair in range. Hyphens are required at four
    // fixed places, which leaves 32 digits for exactly 16 bytes. A hyphen anywhere else fails as a
    // digit.
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "a7" gives 10 * 16 + 7 = 167.
        bytes[index++] = static_cast<uint8_t>(high * 16 + low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // Byte indexes, not characters: four bytes make the first group of eight digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes_[i] >> 4]);
        text.push_back(hex[bytes_[i] & 15]);
    }
    return text;
}

}  // namespace platform
