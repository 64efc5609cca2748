/*
 * Answers questions about the hardware from three sources: the machine name that uname reports,
 * passed on only when it is well-formed UTF-8, an environment variable, and a fixed list of model
 * identifiers. Nothing is cached or shared, so the calls can come in any order.
 */
#include "core/Extensions/Device.hpp"

#include <cstring>
#include <string_view>
#include <sys/utsname.h>

#include "platform/foundation/ProcessInfo.hpp"

namespace ovrix {
namespace {

// The lead byte gives the sequence length and the top bits of the value, and each following byte
// adds six more. For E2 82 AC the value goes 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364,
// which is U+20AC.
bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            value = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            value = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            value = byte & 0x07;
        } else {
            // A continuation byte in lead position, or F8 and above, cannot begin a sequence.
            return false;
        }
        // Tested before the following bytes are read, so a sequence cut off at the end never reads
        // past the text.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, this holds the smallest value that needs that many bytes. C0
        // 80 decodes to 0, below 0x80, and is refused as overlong.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string Device::modelIdentifier() {
    utsname systemInfo{};
    uname(&systemInfo);
    // strnlen stops at the field's size, so a name that fills it without a terminator is not read
    // past.
    const std::string_view machine(systemInfo.machine, strnlen(systemInfo.machine, sizeof systemInfo.machine));
    if (!isValidUTF8(machine)) return "Unknown iOS Device";
    return std::string(machine);
}

bool Device::isSimulator() { return platform::ProcessInfo::environmentValue("SIMULATOR_DEVICE_NAME").has_value(); }

std::vector<std::string> Device::incompatibleDevices() {
    return {"iPod9,1",   "iPhone7,2",  "iPhone7,1",  "iPhone8,1",  "iPhone8,2",  "iPhone9,1",  "iPhone9,3",
            "iPhone9,2", "iPhone9,4",  "iPhone8,4",  "iPhone10,1", "iPhone10,4", "iPhone10,2", "iPhone10,5",
            "iPhone10,3", "iPhone10,6", "iPhone12,8", "iPhone14,6", "iPad6,11",  "iPad6,12",   "iPad7,5",
            "iPad7,6",   "iPad7,11",   "iPad7,12",   "iPad11,6",   "iPad11,7",   "iPad12,1",   "iPad12,2",
            "iPad5,3",   "iPad5,4",    "iPad11,3",   "iPad11,4",   "iPad13,1",   "iPad13,2",   "iPad13,16",
            "iPad13,17", "iPad2,5",    "iPad2,6",    "iPad2,7",    "iPad4,4",    "iPad4,5",    "iPad4,6",
            "iPad4,7",   "iPad4,8",    "iPad4,9",    "iPad5,1",    "iPad5,2",    "iPad11,1",   "iPad11,2",
            "iPad14,1",  "iPad14,2",   "iPad6,3",    "iPad6,4",    "iPad6,7",    "iPad6,8",    "iPad7,1",
            "iPad7,2",   "iPad7,3",    "iPad7,4"};
}

}  // namespace ovrix
