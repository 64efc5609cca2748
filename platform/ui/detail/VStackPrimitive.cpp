/*
 * Holds only the HERE expansion that ties VStack to VStackPrimitive.
 */
#include "platform/ui/detail/VStackPrimitive.hpp"

namespace platform {

PLATFORM_UI_VALUE_HERE(VStack, ui_detail::VStackPrimitive);

}  // namespace platform
