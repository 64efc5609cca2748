#pragma once
#include <string>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Spacer: its layout, drawing and place in tree dumps.
class SpacerPrimitive final : public PrimitiveOf<SpacerPrimitive, Spacer> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Spacer"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node&, const Rect&) const override {}
    void draw(Node&, DisplayListBuilder&) const override {}
};

}  // namespace platform::ui_detail
