/*
 * Holds only the HERE expansion that pairs with the header's ELSEWHERE line.
 */
#include "platform/ui/detail/TransitionModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(TransitionModifier);

}  // namespace platform
