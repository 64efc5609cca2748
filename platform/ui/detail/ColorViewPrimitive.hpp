/*
 * A flat colour that takes whatever size it is offered and can animate: the colour goes out
 * through animatableValues and in-between colours come back through setAnimatableValues.
 */
#pragma once
#include <string>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a ColorView: its layout, drawing and place in tree dumps.
class ColorViewPrimitive final : public PrimitiveOf<ColorViewPrimitive, ColorView> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Color"; }
    Size sizeThatFits(Node&, ProposedSize proposal) const override { return proposal.replacingUnspecified(); }
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node&, std::string& out) const override;
    bool hitsContent(const Node& node, Point p) const override;
    // The colour is the one value pushed, so it is read back at index 0; both methods must keep
    // the same order.
    void animatableValues(AnimatableData& out) const override { out.push(color); }
    void setAnimatableValues(const AnimatableData& v) { color = v.colorAt(0); }
};

}  // namespace platform::ui_detail
