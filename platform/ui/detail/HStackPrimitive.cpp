/*
 * Expands the macro that ties HStack to its primitive.
 */
#include "platform/ui/detail/HStackPrimitive.hpp"

namespace platform {

PLATFORM_UI_VALUE_HERE(HStack, ui_detail::HStackPrimitive);

}  // namespace platform
