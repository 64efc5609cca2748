/*
 * Lists the animation cases and maps each one to an identifier and a readable label through plain
 * switches over the stored tag.
 */
#include "ui/Confetti/Models/ConfettiAnimation.hpp"

namespace ovrix {

const std::array<ConfettiAnimation, 4>& ConfettiAnimation::allCases() {
    // Built once, on the first call, so the returned reference stays valid afterwards.
    static const std::array<ConfettiAnimation, 4> cases{fullWidthToDown, fullWidthToUp, centerWidthToDown, centerWidthToUp};
    return cases;
}

std::string ConfettiAnimation::id() const {
    switch (value_) {
        case fullWidthToDown: return "fullWidthToDown";
        case fullWidthToUp: return "fullWidthToUp";
        case centerWidthToDown: return "centerWidthToDown";
        case centerWidthToUp: return "centerWidthToUp";
    }
    // Reached only when the tag holds none of the four enumerators, for example after a cast from
    // another integer.
    return {};
}

std::string ConfettiAnimation::debugName() const {
    switch (value_) {
        case fullWidthToDown: return "Full Width to Down";
        case fullWidthToUp: return "Full Width to Up";
        case centerWidthToDown: return "Center Width to Down";
        case centerWidthToUp: return "Center Width to Up";
    }
    return {};
}

}  // namespace ovrix
