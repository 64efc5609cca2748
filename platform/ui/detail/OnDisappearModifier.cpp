/*
 * Places the out-of-line part of OnDisappearModifier through its macro.
 */
#include "platform/ui/detail/OnDisappearModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(OnDisappearModifier);

}  // namespace platform
