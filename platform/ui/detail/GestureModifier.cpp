/*
 * Expands the macro that pairs with ELSEWHERE in the header.
 */
#include "platform/ui/detail/GestureModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(GestureModifier);

}  // namespace platform
