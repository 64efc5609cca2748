#pragma once
#include <string>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a GradientView: its layout, drawing and place in tree dumps.
class GradientViewPrimitive final : public PrimitiveOf<GradientViewPrimitive, GradientView> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return linear ? "LinearGradient" : "AngularGradient"; }
    Size sizeThatFits(Node&, ProposedSize proposal) const override { return proposal.replacingUnspecified(); }
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override;
    bool hitsContent(const Node& node, Point p) const override;
};

}  // namespace platform::ui_detail
