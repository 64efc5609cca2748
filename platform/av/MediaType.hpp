#pragma once

#include <cstdint>

namespace platform::av {

enum class MediaType { video, audio, depthData };

// Four-character codes of the pixel formats the camera speaks.
inline constexpr std::uint32_t pixelFormatType32BGRA = 0x42475241;               // 'BGRA'
inline constexpr std::uint32_t pixelFormatType420YpCbCr8BiPlanarVideoRange = 0x34323076;  // '420v'
inline constexpr std::uint32_t pixelFormatType420YpCbCr8BiPlanarFullRange = 0x34323066;   // '420f'
inline constexpr std::uint32_t pixelFormatTypeDepthFloat32 = 0x66646570;        // 'fdep'
inline constexpr std::uint32_t pixelFormatTypeDepthFloat16 = 0x68646570;        // 'hdep'

}  // namespace platform::av
