#include "platform/ui/detail/ButtonPrimitive.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

namespace ui_detail {

void ButtonPrimitive::childrenFor(Node& node, std::vector<AnyView>& out) const {
    auto style = node.environment().get<ButtonStyleKey>();
    ButtonStyleConfiguration configuration{label, isPressed(node)};
    if (style) {
        out.push_back(style->makeBody(configuration));
    } else {
        out.push_back(DefaultButtonStyle().makeBody(configuration));
    }
}

}  // namespace ui_detail

PLATFORM_UI_VALUE_HERE(Button, ui_detail::ButtonPrimitive);

}  // namespace platform
