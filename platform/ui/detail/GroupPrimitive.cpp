/*
 * Expands the macro that ties Group to its primitive.
 */
#include "platform/ui/detail/GroupPrimitive.hpp"

namespace platform {

PLATFORM_UI_VALUE_HERE(Group, ui_detail::GroupPrimitive);

}  // namespace platform
