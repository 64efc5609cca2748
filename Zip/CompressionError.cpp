/*
 * Gives fixed English text for a compression failure, with a general text for values outside the
 * enum.
 */
#include "Zip/CompressionError.hpp"

namespace ovrix {

const char* describe(CompressionError error) noexcept {
    switch (error) {
        case CompressionError::invalidStream: return "invalid compression stream";
        case CompressionError::corruptedData: return "corrupted compressed data";
    }
    return "compression error";
}

}  // namespace ovrix
