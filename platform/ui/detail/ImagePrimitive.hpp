#pragma once
#include <string>

#include "platform/ui/Image.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Image: its layout, drawing and place in tree dumps.
class ImagePrimitive final : public PrimitiveOf<ImagePrimitive, Image> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Image"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node& node, std::string& out) const override;
    bool hitsContent(const Node& node, Point p) const override;
};

}  // namespace platform::ui_detail
