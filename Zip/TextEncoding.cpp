/*
 * Turns raw name bytes into UTF-8 text and compares such texts. UTF-8 input is checked and copied,
 * while code page 437 input is mapped byte by byte through a table and encoded again. Validation
 * and normalization come from GLib, and the comparison validates both texts before it normalizes
 * them.
 */
#include "Zip/TextEncoding.hpp"

#include <cstdint>
#include <glib.h>

namespace ovrix {

namespace {
// The upper half of code page 437; the lower half is ASCII.
constexpr char32_t codePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0,
};

// Encodes at most three bytes, enough for values up to 0xFFFF; the largest in the table is 0x25A0.
// For example, 0x2500 becomes E2 94 80.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
}  // namespace

// With an explicit length GLib also rejects NUL bytes, so a text that passes contains none.
bool isValidUTF8(std::string_view text) noexcept {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != 0;
}

std::optional<std::string> decodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        std::string text(bytes.begin(), bytes.end());
        if (!isValidUTF8(text)) return std::nullopt;
        return text;
    }
    std::string text;
    text.reserve(bytes.size());
    // Every byte has a mapping, so this branch cannot fail: 0x82 reads table index 2. High bytes
    // grow to two or three bytes, which makes the reserved size only a lower bound.
    for (std::uint8_t b : bytes) appendUTF8(text, b < 0x80 ? char32_t{b} : codePage437High[b - 0x80]);
    return text;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!isValidUTF8(a) || !isValidUTF8(b)) return false;
    // Decomposition gives equivalent spellings the same bytes: U+00E9 and "e" followed by U+0301
    // both become 65 CC 81. The results are NUL-terminated and owned by this function, hence the
    // g_free calls, which accept null.
    gchar* na = g_utf8_normalize(a.data(), static_cast<gssize>(a.size()), G_NORMALIZE_NFD);
    gchar* nb = g_utf8_normalize(b.data(), static_cast<gssize>(b.size()), G_NORMALIZE_NFD);
    const bool equal = na && nb && std::string_view(na) == std::string_view(nb);
    g_free(na);
    g_free(nb);
    return equal;
}

}  // namespace ovrix
