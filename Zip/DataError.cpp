/*
 * Gives fixed English text for a stream failure, with a general fallback text.
 */
#include "Zip/DataError.hpp"

namespace ovrix {

const char* describe(DataError error) noexcept {
    switch (error) {
        case DataError::unreadableFile: return "unreadable file";
        case DataError::unwritableFile: return "unwritable file";
    }
    return "data error";
}

}  // namespace ovrix
