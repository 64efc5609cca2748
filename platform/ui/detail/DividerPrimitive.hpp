#pragma once
#include <string>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Divider: its layout, drawing and place in tree dumps.
class DividerPrimitive final : public PrimitiveOf<DividerPrimitive, Divider> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Divider"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override;
};

}  // namespace platform::ui_detail
