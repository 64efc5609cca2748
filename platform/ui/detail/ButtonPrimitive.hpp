#pragma once
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Button: its label, drawn by the button style in force.
class ButtonPrimitive final : public PrimitiveOf<ButtonPrimitive, Button> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Button"; }
    void childrenFor(Node& node, std::vector<AnyView>& out) const override;
};

}  // namespace platform::ui_detail
