/*
 * Expands the macro that ties EmptyView to its primitive.
 */
#include "platform/ui/detail/EmptyViewPrimitive.hpp"

namespace platform {

PLATFORM_UI_VALUE_HERE(EmptyView, ui_detail::EmptyViewPrimitive);

}  // namespace platform
