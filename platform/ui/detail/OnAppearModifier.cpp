/*
 * Places the out-of-line part of OnAppearModifier through its macro.
 */
#include "platform/ui/detail/OnAppearModifier.hpp"

namespace platform {

PLATFORM_UI_MODIFIER_HERE(OnAppearModifier);

}  // namespace platform
