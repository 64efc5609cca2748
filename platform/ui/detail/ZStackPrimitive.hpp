#pragma once
#include <string>
#include <vector>

#include "platform/ui/Stacks.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a ZStack: its layout, drawing and place in tree dumps.
class ZStackPrimitive final : public PrimitiveOf<ZStackPrimitive, ZStack> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "ZStack"; }
    void children(std::vector<AnyView>& out) const override { out.insert(out.end(), content.begin(), content.end()); }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
};

}  // namespace platform::ui_detail
