/*
 * Ties BranchView to its primitive through the PLATFORM_UI_VALUE_HERE macro.
 */
#include "platform/ui/detail/BranchViewPrimitive.hpp"

namespace platform {

PLATFORM_UI_VALUE_HERE(BranchView, ui_detail::BranchViewPrimitive);

}  // namespace platform
