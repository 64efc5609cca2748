/*
 * Turns an entry failure into a fixed English phrase; a value outside the named ones falls through
 * to a general text.
 */
#include "Zip/EntryError.hpp"

namespace ovrix {

const char* describe(EntryError error) noexcept {
    switch (error) {
        case EntryError::invalidDataError: return "invalid entry data";
        case EntryError::missingPermissionsAttributeError: return "missing permissions attribute";
        case EntryError::missingModificationDateAttributeError: return "missing modification date attribute";
    }
    return "entry error";
}

}  // namespace ovrix
