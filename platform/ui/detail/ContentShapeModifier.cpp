/*
 * Expands the macro that pairs with ELSEWHERE in the header.
 */
#include "platform/ui/detail/ContentShapeModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(ContentShapeModifier);

}  // namespace platform
