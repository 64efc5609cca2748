#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

namespace platform {

// A premultiplied colour laid over a byte as a normal blend does: colour + byte × (255 − alpha) ÷ 255,
// rounded as the canvas rounds it, in 16-bit lanes (byte × keep + 128 stays below 2¹⁶).
struct Laying {
    std::uint16_t keep = 255;
    std::uint16_t colour[16] = {};  // the colour's bytes for 16 bytes of pixels
    explicit Laying(const std::array<std::uint8_t, 4>& c) : keep(static_cast<std::uint16_t>(255 - c[3])) {
        for (std::size_t k = 0; k < 16; ++k) colour[k] = c[k % 4];
    }
    std::uint8_t operator()(std::uint8_t byte, std::size_t k) const {
        const auto t = static_cast<std::uint16_t>(byte * keep + 128);
        const auto kept = static_cast<std::uint16_t>(static_cast<std::uint16_t>(t + (t >> 8)) >> 8);  // t + t ÷ 256 < 2¹⁶
        return static_cast<std::uint8_t>(std::min<std::uint16_t>(255, static_cast<std::uint16_t>(colour[k] + kept)));
    }
};

// Over `n` bytes of whole pixels, 16 at a time in 16-bit lanes.
inline void layOver(std::uint8_t* pixels, std::size_t n, const Laying& laying) {
    const __m128i keep = _mm_set1_epi16(static_cast<short>(laying.keep)), half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    const __m128i colourLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(laying.colour));
    const __m128i colourHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(laying.colour + 8));
    const auto lay = [&](__m128i bytes, __m128i colour) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(bytes, keep), half);
        return _mm_add_epi16(colour, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i low = lay(_mm_unpacklo_epi8(v, zero), colourLow), high = lay(_mm_unpackhi_epi8(v, zero), colourHigh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(low, high));  // at most 255
    }
    for (; i < n; ++i) pixels[i] = laying(pixels[i], i % 4);
}

}  // namespace platform
