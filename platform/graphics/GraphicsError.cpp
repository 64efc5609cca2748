/*
 * Maps each graphics error code to a fixed sentence, returned as a view of a string literal, so it
 * never dangles.
 */
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

std::string_view describe(GraphicsError error) {
    switch (error) {
        case GraphicsError::invalidImageData: return "The image data is not valid";
        case GraphicsError::invalidColorTable: return "The colour table is not valid";
        case GraphicsError::invalidSize: return "The size is not valid";
        case GraphicsError::invalidArgument: return "The argument is not valid";
        case GraphicsError::encodingFailed: return "The image could not be encoded";
    }
    // Reached only by a value cast from outside the enumerators.
    return "Unknown graphics error";
}

}  // namespace platform
