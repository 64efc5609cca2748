/*
 * Supplies the label modifier's PLATFORM_UI_MODIFIER_HERE, counterpart of the header's
 * PLATFORM_UI_MODIFIER_ELSEWHERE.
 */
#include "platform/ui/detail/AccessibilityLabelModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(AccessibilityLabelModifier);

}  // namespace platform
