#pragma once
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/detail/GestureOwner.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Button: its label, drawn by the button style in force, and its press,
// a gesture of its own. The press holds (the style sees `isPressed`) from touch-down until the touch
// lifts, is cancelled, or goes more than `pressMargin` outside the button's frame as drawn when the
// touch began (it does not come back); the button acts when the touch lifts within that reach.
class ButtonPrimitive final : public PrimitiveOf<ButtonPrimitive, Button>, public GestureOwner {
public:
    static constexpr double pressMargin = 20;

    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Button"; }
    void childrenFor(Node& node, std::vector<AnyView>& out) const override;
    AnyGesture gestureFor(Node& node) const override;
};

}  // namespace platform::ui_detail
