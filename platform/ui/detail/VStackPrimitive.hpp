/*
 * Stacks children vertically by handing both measuring and placing to a StackLayout, built afresh
 * on each call from the view's own alignment and spacing, so both passes work from the same
 * settings.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Stacks.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"
#include "platform/ui/detail/StackLayout.hpp"

namespace platform::ui_detail {

// What the runtime asks of a VStack: its layout, drawing and place in tree dumps.
class VStackPrimitive final : public PrimitiveOf<VStackPrimitive, VStack> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "VStack"; }
    void children(std::vector<AnyView>& out) const override { out.insert(out.end(), content.begin(), content.end()); }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override { return layout().sizeThatFits(node, proposal); }
    void place(Node& node, const Rect& frame) const override { layout().place(node, frame); }

private:
    StackLayout layout() const {
        // Only an absent spacing takes kDefaultSpacing; an explicit 0 is kept.
        return StackLayout(Axis::vertical, alignmentFraction(alignment), spacing.value_or(kDefaultSpacing));
    }
};

}  // namespace platform::ui_detail
