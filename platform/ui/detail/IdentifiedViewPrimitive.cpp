/*
 * Expands the macro that ties IdentifiedView to its primitive.
 */
#include "platform/ui/detail/IdentifiedViewPrimitive.hpp"

namespace platform {

PLATFORM_UI_VALUE_HERE(IdentifiedView, ui_detail::IdentifiedViewPrimitive);

}  // namespace platform
