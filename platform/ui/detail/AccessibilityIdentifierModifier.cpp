/*
 * Supplies the identifier modifier's PLATFORM_UI_MODIFIER_HERE, counterpart of the header's
 * PLATFORM_UI_MODIFIER_ELSEWHERE.
 */
#include "platform/ui/detail/AccessibilityIdentifierModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(AccessibilityIdentifierModifier);

}  // namespace platform
