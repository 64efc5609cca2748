#pragma once
#include <string>

#include "platform/ui/Shapes.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a ShapeView: its layout, drawing and place in tree dumps.
class ShapeViewPrimitive final : public PrimitiveOf<ShapeViewPrimitive, ShapeView> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return shapeName; }
    Size sizeThatFits(Node&, ProposedSize proposal) const override { return proposal.replacingUnspecified(); }
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override { drawShape(*this, node, builder); }
    bool hitsContent(const Node& node, Point p) const override { return shapeHits(*this, node, p); }
    // A plain colour and the shape's own data animate.
    void animatableValues(AnimatableData& out) const override;
    void setAnimatableValues(const AnimatableData& v);
};

}  // namespace platform::ui_detail
